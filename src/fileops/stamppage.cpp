/*
 * Names the page widget and keeps the shared state by reference, so the state must outlive it.
 */
#include "fileops/stamppage.h"

#include "app/mainstate.h"

StampPage::StampPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("pgStamp"));
}

StampPage::~StampPage() = default;

void StampPage::SetInitialTexts() {}

void StampPage::Timer1Timer() {}
