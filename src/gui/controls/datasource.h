#pragma once

#include <QObject>

class ErrorLogTable;

/// Binds data-aware controls to a data set. With AutoEdit on, a user's
/// change in an editable control first puts the current row in edit mode.
class DataSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSource)

public:
    explicit DataSource(ErrorLogTable* dataSet, QObject* parent = nullptr);
    ~DataSource() override;

    ErrorLogTable* DataSet() const { return m_dataSet; }
    bool AutoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool on) { m_autoEdit = on; }

    /// Puts the current row in edit mode when AutoEdit allows; true when a
    /// row is then pending (edited or inserted). Table failures are thrown.
    bool Edit();

private:
    ErrorLogTable* m_dataSet;
    bool m_autoEdit = true;
};
