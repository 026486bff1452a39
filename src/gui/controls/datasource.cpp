/*
 * Decides whether a bound control may change the current row: Edit starts editing only from
 * browsing, then answers by the state the table has really reached.
 */
#include "gui/controls/datasource.h"

#include "core/errorlog/errorlogtable.h"

DataSource::DataSource(ErrorLogTable* dataSet, QObject* parent)
    : QObject(parent), m_dataSet(dataSet)
{
}

DataSource::~DataSource() = default;

bool DataSource::Edit()
{
    if (!m_dataSet || !m_dataSet->Active())
        return false;
    if (m_autoEdit && m_dataSet->State() == DataSetState::Browse)
        m_dataSet->Edit();
    const DataSetState s = m_dataSet->State();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}
