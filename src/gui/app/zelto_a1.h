#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>

#include <QDialog>
#include <QTime>

class QLabel;
class QPushButton;
class QTimer;
class TSleeper;

/// The clock's pseudo-random numbers: uniform draws, re-seeded from the time
/// of day. Tests replace it to fix the draws.
class ClockRandom
{
public:
    virtual ~ClockRandom() = default;
    /// Seeds from the hours, minutes, seconds and hundredths of timeOfDay.
    virtual void Randomize(const QTime& timeOfDay);
    /// A number from 0 to n - 1.
    virtual int Random(int n);

private:
    std::mt19937 m_engine;
};

/// The about box: name and version, a decorative clock that jumps one
/// position clockwise at every tick, and the credits effect that a
/// double-click on the clock panel starts. Created once and kept for the whole
/// run, so the clock goes on from where the last showing left it.
class TZelto_A1 final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TZelto_A1)

public:
    explicit TZelto_A1(QWidget* parent = nullptr);
    ~TZelto_A1() override;

    /// The three credit lines the effect types.
    static const QStringList& creditLines();

    /// Replaces the clock's generator (tests fix the draws with it).
    void setRandom(std::unique_ptr<ClockRandom> random);
    /// Replaces the effect's pause by pause (tests count and script the
    /// pauses); an empty function restores Sleeper1's.
    void setPause(std::function<void()> pause);

    QWidget* Panel2() const { return m_panel2; }
    QWidget* imgCircle() const { return m_imgCircle; }
    QLabel* lblCreditsCaption() const { return m_lblCreditsCaption; }
    QLabel* lblCredits1() const { return m_lblCredits[0]; }
    QLabel* lblCredits2() const { return m_lblCredits[1]; }
    QLabel* lblCredits3() const { return m_lblCredits[2]; }
    QLabel* lblTime1() const { return m_lblTime1; }
    QLabel* lblTime2() const { return m_lblTime2; }
    QLabel* lblTime3() const { return m_lblTime3; }
    QLabel* lblTime4() const { return m_lblTime4; }
    QLabel* lblDate1() const { return m_lblDate1; }
    QLabel* Label1() const { return m_label1; }
    QLabel* Label2() const { return m_label2; }
    QPushButton* OKButton() const { return m_okButton; }
    QTimer* Timer1() const { return m_timer1; }
    TSleeper* Sleeper1() const { return m_sleeper1; }

    // Handlers, as bound to the dialog's events.
    void FormActivate();
    void FormDeactivate();
    void Timer1Timer();
    void Panel2DblClick();

    /// While the credits effect runs, a close (Done, Esc, the title bar's
    /// close) waits for its end.
    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildClockPanel(QWidget* panel);
    void pause();
    /// Whether a double-click at pos (in Panel2) falls on Panel2 itself.
    bool panelItselfAt(const QPoint& pos) const;

    std::unique_ptr<ClockRandom> m_random;
    std::function<void()> m_pause;
    bool m_effectRunning = false;
    std::optional<int> m_pendingResult;

    QWidget* m_panel2 = nullptr;
    QWidget* m_imgCircle = nullptr;
    QLabel* m_lblCreditsCaption = nullptr;
    QLabel* m_lblCredits[3] = {};
    QLabel* m_lblTime1 = nullptr;
    QLabel* m_lblTime2 = nullptr;
    QLabel* m_lblTime3 = nullptr;
    QLabel* m_lblTime4 = nullptr;
    QLabel* m_lblDate1 = nullptr;
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QPushButton* m_okButton = nullptr;
    QTimer* m_timer1 = nullptr;
    TSleeper* m_sleeper1 = nullptr;
};
