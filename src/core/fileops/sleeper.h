#pragma once

#include <QObject>

class QTimer;

/// Holds up the running handler for about Interval milliseconds while events
/// go on being handled, so windows repaint and Cancel buttons work during a
/// long run. The program's only way of pacing work.
class TSleeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSleeper)

public:
    explicit TSleeper(QObject* owner = nullptr);
    ~TSleeper() override;

    /// Milliseconds; 0 when the timer is gone.
    qint32 GetInterval() const;
    /// 0..65535, else RangeError and the interval stays. Changing it during a
    /// pause restarts that pause with the new length.
    void SetInterval(qint32 value);
    qint32 Interval() const { return GetInterval(); }

    /// Returns after the timer's first tick; events are handled meanwhile.
    /// A pause started inside a pause ends both. Interval 0 returns at once.
    /// Error when the timer cannot start.
    void Pause();

private:
    void TimerTick();

    QTimer* m_timer = nullptr;
    bool m_ticked = false;
    bool m_tickConnected = false;
};
