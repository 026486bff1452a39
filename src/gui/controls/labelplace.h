#pragma once

#include <QWidget>

class QLabel;

/// A fixed place for a label whose text changes often (the status line, the
/// clock): the label always fills this box, and only the box's own layout
/// sizes it. A label asks its window for a new layout at every new text, and
/// the notebook answers that by repainting every page; in here a new text
/// repaints the label alone.
class LabelPlace final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabelPlace)

public:
    /// Takes label as its child and its size policy; the box asks its layout
    /// for room for the label's present text, or for widest when it is longer.
    explicit LabelPlace(QLabel* label, const QString& widest = {}, QWidget* parent = nullptr);
    ~LabelPlace() override;

    QLabel* label() const { return m_label; }

    QSize sizeHint() const override { return m_hint; }
    QSize minimumSizeHint() const override { return m_minimumHint; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_label;
    QSize m_hint;
    QSize m_minimumHint;
};
