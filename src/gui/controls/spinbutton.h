#pragma once

#include <functional>
#include <memory>

#include <QIcon>
#include <QWidget>

/// Two stacked halves, each a button with its own picture: the upper half
/// emits upClick(), the lower downClick(). A half fires when pressed and,
/// while it is held, again after 400 ms and then every 100 ms. With the focus,
/// the Up and Down keys press the halves.
class SpinButton final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpinButton)

public:
    static constexpr int kFirstRepeatMs = 400;
    static constexpr int kRepeatMs = 100;

    /// A one-shot timer that paces the repeats; tests put in their own.
    class RepeatTimer
    {
    public:
        virtual ~RepeatTimer() = default;
        /// Calls the timeout once after ms, replacing any pending start.
        virtual void start(int ms) = 0;
        virtual void stop() = 0;
        std::function<void()> timeout;
    };

    explicit SpinButton(QWidget* parent = nullptr);
    ~SpinButton() override;

    void setUpGlyph(const QIcon& glyph);
    void setDownGlyph(const QIcon& glyph);
    /// Replaces the repeat timer (tests); the button owns it.
    void setRepeatTimer(std::unique_ptr<RepeatTimer> timer);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void upClick();
    void downClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class SpinButtonAccessible;

    enum class Half
    {
        None,
        Up,
        Down
    };
    enum class HeldBy
    {
        Mouse,
        Key
    };

    Half halfAt(const QPoint& pos) const;
    QRect halfRect(Half half) const;
    void press(Half half, HeldBy by);
    void release();
    void repeat();
    void fire(Half half);
    void paintHalf(QPainter& painter, Half half);

    std::unique_ptr<RepeatTimer> m_timer;
    QIcon m_upGlyph;
    QIcon m_downGlyph;
    Half m_held = Half::None;
    HeldBy m_heldBy = HeldBy::Mouse;
    /// The pointer is over the held half; only then does it look down and repeat.
    bool m_over = false;
};
