#pragma once

#include <QColor>
#include <QWidget>

/// A progress bar with its percentage: (progress - minimum) x 100 / (maximum
/// - minimum), truncated, and 0 when maximum equals minimum. The maximum
/// takes any value; a progress outside minimum to maximum is ignored.
/// Repaints only when the shown percentage or bar length changes.
class Gauge final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Gauge)

public:
    /// Minimum 0, maximum 100, progress 0.
    explicit Gauge(QWidget* parent = nullptr);
    ~Gauge() override;

    qint32 MinValue() const { return m_min; }
    void setMinValue(qint32 value);
    qint32 MaxValue() const { return m_max; }
    void setMaxValue(qint32 value);
    qint32 Progress() const { return m_progress; }
    /// Ignored outside MinValue to MaxValue.
    void setProgress(qint32 value);
    QColor ForeColor() const { return m_foreColor; }
    void setForeColor(const QColor& colour);

    /// The percentage shown.
    qint32 percent() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int barLength() const;
    void refresh();

    qint32 m_min = 0;
    qint32 m_max = 100;
    qint32 m_progress = 0;
    QColor m_foreColor = Qt::blue;
    qint32 m_shownPercent = 0;
    int m_shownBar = 0;
};
