#pragma once

#include <QWidget>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QScrollBar;
class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class Gauge;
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

    // Handlers, connected by the page itself.
    /// Stamps the selected files one by one, paced by Sleeper1.
    void btnStampStampClick();
    /// Asks the running long loop (or the next one) to stop.
    void btnStampCancelClick();
    /// The speed label and Sleeper1 follow the scroll bar's position.
    void ScrollBar1Change();
    /// The date field's check as the focus leaves it; resets a bad text.
    void mskInputDateExit();
    /// The time field's check as the focus leaves it; resets a bad text.
    void mskInputTimeExit();

    FileListBox* FileListBox1() const { return m_fileList; }
    DirectoryListBox* DirectoryListBox1() const { return m_directoryList; }
    DriveComboBox* DriveComboBox1() const { return m_driveBox; }
    FilterComboBox* FilterComboBox1() const { return m_filterBox; }
    Gauge* ggeGauge1() const { return m_gauge; }
    QScrollBar* ScrollBar1() const { return m_scrollBar; }
    QLabel* lblStampingSpeed() const { return m_speedLabel; }
    QLabel* lblTimerDate() const { return m_timerDate; }
    QLabel* lblTimerTime() const { return m_timerTime; }
    /// The date field; the calendar page writes it without a check.
    QLineEdit* mskInputDate() const { return m_dateEdit; }
    QLineEdit* mskInputTime() const { return m_timeEdit; }
    QAbstractButton* btnStampSelect() const { return m_select; }
    QAbstractButton* btnStampDeSelect() const { return m_deSelect; }
    QAbstractButton* btnStampRefresh() const { return m_refresh; }
    QAbstractButton* btnStampStamp() const { return m_stamp; }
    QAbstractButton* btnStampCancel() const { return m_cancel; }
    QAbstractButton* btnStampHelp() const { return m_help; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();

    MainState& m_state;
    DirectoryListBox* m_directoryList = nullptr;
    DriveComboBox* m_driveBox = nullptr;
    FileListBox* m_fileList = nullptr;
    FilterComboBox* m_filterBox = nullptr;
    QScrollBar* m_scrollBar = nullptr;
    QLabel* m_speedLabel = nullptr;
    QLineEdit* m_dateEdit = nullptr;
    QLineEdit* m_timeEdit = nullptr;
    QAbstractButton* m_select = nullptr;
    QAbstractButton* m_deSelect = nullptr;
    QAbstractButton* m_refresh = nullptr;
    QAbstractButton* m_stamp = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QAbstractButton* m_help = nullptr;
    Gauge* m_gauge = nullptr;
    QLabel* m_timerDate = nullptr;
    QLabel* m_timerTime = nullptr;
    /// The exit check that is showing its box; focus moves meanwhile are not
    /// exits from the field.
    QLineEdit* m_checking = nullptr;
};
