#pragma once

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>

class QWidget;

/// Lets a window paint at most once per frame. A long run changes the status
/// line and the gauge for every file, far more often than a screen shows; each
/// paint costs a pass over the window and, on X, a round trip to the server.
/// Changes that come within a frame of the last paint are painted together
/// when the frame is over, so the last of them always reaches the screen.
class FramePacer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FramePacer)

public:
    /// About one frame of a 60 Hz screen.
    static constexpr int kFrameMs = 16;

    /// Paces window (a top-level widget), whose child it becomes.
    explicit FramePacer(QWidget* window);
    ~FramePacer() override;

    /// Whether changes are waiting for the end of the frame.
    bool paintPending() const { return m_frame.isActive(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QWidget* m_window;
    QElapsedTimer m_sinceLastPaint;
    QBasicTimer m_frame;
    bool m_painting = false;
};
