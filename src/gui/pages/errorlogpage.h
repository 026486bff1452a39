/*
 * Declares the notebook page for the error log: a grid and navigator, edit and check boxes bound
 * to row data, a gauge, and buttons that act on the log. The public handlers answer clicks, focus
 * changes and table events, and reach the shared objects through the MainState reference.
 * Cancelling never calls into a running loop: the handler sets the shared CancelRequested flag,
 * and a loop that finds it at 1 resets it and stops, as FileListCommands::walk does.
 */
#pragma once

#include <QWidget>

// Only pointers and references to these types appear below, so forward declarations are enough. A
// file that calls through one of the accessors needs that type's own header.
struct MainState;
class DataSource;
class DbCheckBox;
class DbEdit;
class DbGrid;
class DbNavigator;
class Gauge;
class QGroupBox;
class QLabel;
class QPushButton;
class QFrame;

/// The Error Log page: browse, count, edit wanted attributes, re-apply, empty.
class ErrorLogPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorLogPage)

public:
    // The page keeps the reference for its whole life, so the state must outlive it.
    ErrorLogPage(MainState& state, QWidget* parent = nullptr);
    ~ErrorLogPage() override;

    /// Sets CancelRequested; shared with the Attributes page's Cancel.
    void btnErrorLogCancelClick();

    // --- handlers ---
    /// The entry count in Label10 ("Error" when it cannot be read).
    void wwTable1CalcFields();
    /// One of the four attribute boxes changed: checked clears "Normal".
    void DBCheckBox1Click(DbCheckBox* sender);
    /// "Normal" changed: checked clears the four attributes.
    void DBCheckBox7Click();
    /// Apply: sets every logged file's attributes to its row's flags.
    void btnErrorLogSetClick();
    void btnErrorLogEmptyClick();
    // The Enter and Exit handlers come in pairs, for both edit boxes and for check boxes 1 to 4
    // and 7; DBCheckBox5 and DBCheckBox6 have none.
    void DBEdit1Enter();
    void DBEdit1Exit();
    void DBEdit2Enter();
    void DBEdit2Exit();
    void DBCheckBox1Enter();
    void DBCheckBox1Exit();
    void DBCheckBox2Enter();
    void DBCheckBox2Exit();
    void DBCheckBox3Enter();
    void DBCheckBox3Exit();
    void DBCheckBox4Enter();
    void DBCheckBox4Exit();
    void DBCheckBox7Enter();
    void DBCheckBox7Exit();

    // --- controls ---
    DataSource* wwDataSource1() const { return m_wwDataSource1; }
    // Each accessor returns the page's own pointer, so even a const page hands out a control that
    // can be changed.
    DbNavigator* DBNavigator1() const { return m_dbNavigator1; }
    QLabel* Label9() const { return m_label9; }
    QLabel* Label10() const { return m_label10; }
    DbGrid* wwDBGrid1() const { return m_wwDbGrid1; }
    Gauge* ggeGauge2() const { return m_ggeGauge2; }
    QFrame* Panel13() const { return m_panel13; }
    QLabel* Label21() const { return m_label21; }
    DbEdit* DBEdit1() const { return m_dbEdit1; }
    QLabel* Label22() const { return m_label22; }
    DbEdit* DBEdit2() const { return m_dbEdit2; }
    QGroupBox* GroupBox1() const { return m_groupBox1; }
    DbCheckBox* DBCheckBox5() const { return m_dbCheckBox5; }
    DbCheckBox* DBCheckBox6() const { return m_dbCheckBox6; }
    QFrame* Panel12() const { return m_panel12; }
    QLabel* Label3() const { return m_label3; }
    DbCheckBox* DBCheckBox1() const { return m_dbCheckBox1; }
    QLabel* Label14() const { return m_label14; }
    DbCheckBox* DBCheckBox2() const { return m_dbCheckBox2; }
    QLabel* Label16() const { return m_label16; }
    DbCheckBox* DBCheckBox3() const { return m_dbCheckBox3; }
    QLabel* Label19() const { return m_label19; }
    DbCheckBox* DBCheckBox4() const { return m_dbCheckBox4; }
    QLabel* Label17() const { return m_label17; }
    DbCheckBox* DBCheckBox7() const { return m_dbCheckBox7; }
    QPushButton* btnErrorLogSet() const { return m_btnErrorLogSet; }
    QPushButton* btnErrorLogCancel() const { return m_btnErrorLogCancel; }
    QPushButton* btnErrorLogEmpty() const { return m_btnErrorLogEmpty; }
    QPushButton* btnErrorLogHelp() const { return m_btnErrorLogHelp; }

protected:
    // Qt calls this for objects on which the page was installed as event filter, before they get
    // the event themselves; returning true keeps the event from them.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setCaptionColour(QLabel* label, bool focused);

    MainState& m_state;
    // The control pointers start out null, so an accessor called before its control is assigned
    // returns null.
    DataSource* m_wwDataSource1 = nullptr;
    DbNavigator* m_dbNavigator1 = nullptr;
    QLabel* m_label9 = nullptr;
    QLabel* m_label10 = nullptr;
    DbGrid* m_wwDbGrid1 = nullptr;
    Gauge* m_ggeGauge2 = nullptr;
    QFrame* m_panel13 = nullptr;
    QLabel* m_label21 = nullptr;
    DbEdit* m_dbEdit1 = nullptr;
    QLabel* m_label22 = nullptr;
    DbEdit* m_dbEdit2 = nullptr;
    QGroupBox* m_groupBox1 = nullptr;
    DbCheckBox* m_dbCheckBox5 = nullptr;
    DbCheckBox* m_dbCheckBox6 = nullptr;
    QFrame* m_panel12 = nullptr;
    QLabel* m_label3 = nullptr;
    DbCheckBox* m_dbCheckBox1 = nullptr;
    QLabel* m_label14 = nullptr;
    DbCheckBox* m_dbCheckBox2 = nullptr;
    QLabel* m_label16 = nullptr;
    DbCheckBox* m_dbCheckBox3 = nullptr;
    QLabel* m_label19 = nullptr;
    DbCheckBox* m_dbCheckBox4 = nullptr;
    QLabel* m_label17 = nullptr;
    DbCheckBox* m_dbCheckBox7 = nullptr;
    QPushButton* m_btnErrorLogSet = nullptr;
    QPushButton* m_btnErrorLogCancel = nullptr;
    QPushButton* m_btnErrorLogEmpty = nullptr;
    QPushButton* m_btnErrorLogHelp = nullptr;
};
