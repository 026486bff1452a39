#pragma once

#include <QWidget>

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
    DbNavigator* DBNavigator1() const { return m_DBNavigator1; }
    QLabel* Label9() const { return m_Label9; }
    QLabel* Label10() const { return m_Label10; }
    DbGrid* wwDBGrid1() const { return m_wwDBGrid1; }
    Gauge* ggeGauge2() const { return m_ggeGauge2; }
    QFrame* Panel13() const { return m_Panel13; }
    QLabel* Label21() const { return m_Label21; }
    DbEdit* DBEdit1() const { return m_DBEdit1; }
    QLabel* Label22() const { return m_Label22; }
    DbEdit* DBEdit2() const { return m_DBEdit2; }
    QGroupBox* GroupBox1() const { return m_GroupBox1; }
    DbCheckBox* DBCheckBox5() const { return m_DBCheckBox5; }
    DbCheckBox* DBCheckBox6() const { return m_DBCheckBox6; }
    QFrame* Panel12() const { return m_Panel12; }
    QLabel* Label3() const { return m_Label3; }
    DbCheckBox* DBCheckBox1() const { return m_DBCheckBox1; }
    QLabel* Label14() const { return m_Label14; }
    DbCheckBox* DBCheckBox2() const { return m_DBCheckBox2; }
    QLabel* Label16() const { return m_Label16; }
    DbCheckBox* DBCheckBox3() const { return m_DBCheckBox3; }
    QLabel* Label19() const { return m_Label19; }
    DbCheckBox* DBCheckBox4() const { return m_DBCheckBox4; }
    QLabel* Label17() const { return m_Label17; }
    DbCheckBox* DBCheckBox7() const { return m_DBCheckBox7; }
    QPushButton* btnErrorLogSet() const { return m_btnErrorLogSet; }
    QPushButton* btnErrorLogCancel() const { return m_btnErrorLogCancel; }
    QPushButton* btnErrorLogEmpty() const { return m_btnErrorLogEmpty; }
    QPushButton* btnErrorLogHelp() const { return m_btnErrorLogHelp; }

Q_SIGNALS:
    /// The Help button: show the help file at this context.
    void helpRequested(int context);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setCaptionColour(QLabel* label, bool focused);

    MainState& m_state;
    DataSource* m_wwDataSource1 = nullptr;
    DbNavigator* m_DBNavigator1 = nullptr;
    QLabel* m_Label9 = nullptr;
    QLabel* m_Label10 = nullptr;
    DbGrid* m_wwDBGrid1 = nullptr;
    Gauge* m_ggeGauge2 = nullptr;
    QFrame* m_Panel13 = nullptr;
    QLabel* m_Label21 = nullptr;
    DbEdit* m_DBEdit1 = nullptr;
    QLabel* m_Label22 = nullptr;
    DbEdit* m_DBEdit2 = nullptr;
    QGroupBox* m_GroupBox1 = nullptr;
    DbCheckBox* m_DBCheckBox5 = nullptr;
    DbCheckBox* m_DBCheckBox6 = nullptr;
    QFrame* m_Panel12 = nullptr;
    QLabel* m_Label3 = nullptr;
    DbCheckBox* m_DBCheckBox1 = nullptr;
    QLabel* m_Label14 = nullptr;
    DbCheckBox* m_DBCheckBox2 = nullptr;
    QLabel* m_Label16 = nullptr;
    DbCheckBox* m_DBCheckBox3 = nullptr;
    QLabel* m_Label19 = nullptr;
    DbCheckBox* m_DBCheckBox4 = nullptr;
    QLabel* m_Label17 = nullptr;
    DbCheckBox* m_DBCheckBox7 = nullptr;
    QPushButton* m_btnErrorLogSet = nullptr;
    QPushButton* m_btnErrorLogCancel = nullptr;
    QPushButton* m_btnErrorLogEmpty = nullptr;
    QPushButton* m_btnErrorLogHelp = nullptr;
};
