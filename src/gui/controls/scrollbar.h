#pragma once

#include <QScrollBar>

/// A scroll bar whose arrow keys move it the way its arrow buttons do:
/// Right and Down toward the maximum, Left and Up toward the minimum (a
/// plain horizontal one turns Right and Up round). It frames itself while it
/// has the focus.
class ScrollBar final : public QScrollBar
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScrollBar)

public:
    explicit ScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);
    ~ScrollBar() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
