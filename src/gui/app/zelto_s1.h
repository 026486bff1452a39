#pragma once

#include <QWidget>

/// The splash window shown while the program loads.
class TZelto_S1 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZelto_S1)

public:
    explicit TZelto_S1(QWidget* parent = nullptr);
    /// Shows the window and paints it at once: no event loop runs yet.
    void showAndPaint();
};
