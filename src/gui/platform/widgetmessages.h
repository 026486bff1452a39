#pragma once

#include <QList>
#include <QPointer>

#include "core/platform/messages.h"

class QMessageBox;

/// Message boxes on screen (QMessageBox) and the system beep.
class WidgetMessages final : public msg::Backend
{
public:
    void beep() override;
    msg::Answer box(msg::Kind kind, const QString& text, msg::Buttons buttons) override;
    void endOpenBoxes() override;

private:
    QList<QPointer<QMessageBox>> m_open;
};
