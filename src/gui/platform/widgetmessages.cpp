/*
 * Shows each request as a modal QMessageBox and turns the button that ended it into a msg::Answer.
 * While exec() runs its nested event loop the box stays listed in m_open, which is how
 * endOpenBoxes(), called from inside that loop, finds what to close.
 */
#include "gui/platform/widgetmessages.h"

#include <QApplication>
#include <QMessageBox>

void WidgetMessages::beep()
{
    QApplication::beep();
}

msg::Answer WidgetMessages::box(msg::Kind kind, const QString& text, msg::Buttons buttons)
{
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString title = QStringLiteral("Warning");
    switch (kind) {
    case msg::Kind::Warning:
        break;
    case msg::Kind::Error:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Error");
        break;
    case msg::Kind::Information:
        icon = QMessageBox::Information;
        title = QStringLiteral("Information");
        break;
    case msg::Kind::Confirmation:
        icon = QMessageBox::Question;
        title = QStringLiteral("Confirm");
        break;
    }
    QMessageBox box(icon, title, msg::displayText(text), QMessageBox::NoButton,
                    QApplication::activeWindow());
    box.addButton(QMessageBox::Ok);
    if (buttons == msg::Buttons::OkCancel)
        box.addButton(QMessageBox::Cancel);
    // Esc and the close box give Cancel; with OK alone they give OK's role.
    box.setEscapeButton(buttons == msg::Buttons::OkCancel ? QMessageBox::Cancel : QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    // The box lives on this stack frame, so it is listed only around exec(). The list can hold
    // several when code run by the loop opens another box.
    m_open.append(&box);
    const int result = box.exec();
    m_open.removeAll(&box);
    return result == QMessageBox::Ok ? msg::Answer::Ok : msg::Answer::Cancel;
}

void WidgetMessages::endOpenBoxes()
{
    // Ending with Cancel makes box() return Answer::Cancel, even for a box that offered OK alone.
    for (const auto& open : std::as_const(m_open))
        if (open)
            open->done(QMessageBox::Cancel);
}
