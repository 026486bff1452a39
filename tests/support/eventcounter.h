#pragma once

#include <QEvent>
#include <QObject>

/// Counts the events of one type that reach watched (or, with qApp, any
/// object) while it lives.
class EventCounter final : public QObject
{
public:
    EventCounter(QObject* watched, QEvent::Type type);
    ~EventCounter() override;
    Q_DISABLE_COPY_MOVE(EventCounter)

    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* m_watched;
    QEvent::Type m_type;
};
