#pragma once

#include <QWidget>

struct MainState;

/// The Stamp page: choose files, type a date and time, stamp them paced.
class StampPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StampPage)

public:
    StampPage(MainState& state, QWidget* parent = nullptr);
    ~StampPage() override;

    /// The date and time fields get today's date and the current time.
    void SetInitialTexts();
    /// The clock labels follow the system clock (main window's Timer1).
    void Timer1Timer();

private:
    MainState& m_state;
};
