/*
 * Names the page widget and keeps a reference to the shared state, which must outlive it.
 */
#include "fileops/attributespage.h"

#include "app/mainstate.h"

AttributesPage::AttributesPage(MainState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("pgAttributes"));
}

AttributesPage::~AttributesPage() = default;
