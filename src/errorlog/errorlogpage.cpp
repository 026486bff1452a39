/*
 * Names the page widget and records a cancel request in the shared MainState, which must outlive
 * the page.
 */
#include "errorlog/errorlogpage.h"

#include "app/mainstate.h"

ErrorLogPage::ErrorLogPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("pgErrorLog"));
}

ErrorLogPage::~ErrorLogPage() = default;

void ErrorLogPage::btnErrorLogCancelClick()
{
    m_state.CancelRequested = 1;
}
