#pragma once

#include <QWidget>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class DriveComboBox;
class DirectoryListBox;
class FilterComboBox;
class FileListBox;
class Gauge;
struct MainState;

/// The Attributes page: shows the DOS attributes of the file clicked in its
/// list and applies the chosen ones to every selected file, paced.
class AttributesPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttributesPage)

public:
    AttributesPage(MainState& state, QWidget* parent = nullptr);
    ~AttributesPage() override;

    /// "Cancel&?" of this page; the main window binds it to the Error Log
    /// page's cancel handler.
    QAbstractButton* cancelButton() const;

    FileListBox* FileListBox2() const { return m_fileList; }
    DirectoryListBox* DirectoryListBox2() const { return m_directories; }
    Gauge* ggeGauge3() const { return m_gauge; }
    QAbstractButton* btnAttributesSelect() const;
    QAbstractButton* btnAttributesDeSelect() const;
    QAbstractButton* btnAttributesRefresh() const;
    /// "Help&!": opens help topic 140 (its helpContext) once the main window binds it.
    QAbstractButton* btnAttributesHelp() const;

    // Handlers, as bound to the page's events.
    /// Applies the four boxes' attributes to every selected file.
    void btnAttributesSetClick();
    /// Loads the clicked selected file's attributes into the boxes.
    void FileListBox2Click();
    /// Clears the boxes when no entry is selected.
    void FileListBox2Change();
    /// One of the four attribute boxes changed: a checked one unchecks "Normal".
    void CheckBox1Click(QCheckBox* sender);
    /// "Normal" changed: checked, it unchecks the four others.
    void CheckBox5Click();
    void CheckBox1Enter();
    void CheckBox2Enter();
    void CheckBox3Enter();
    void CheckBox4Enter();
    void CheckBox5Enter();
    void CheckBox1Exit();
    void CheckBox2Exit();
    void CheckBox3Exit();
    void CheckBox4Exit();
    void CheckBox5Exit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    QPushButton* addButton(const char* name, const QString& caption, const QString& hint,
                           int helpContext);
    void setCaptionColour(QLabel* label, bool focused);

    MainState& m_state;
    DriveComboBox* m_drives = nullptr;
    DirectoryListBox* m_directories = nullptr;
    FilterComboBox* m_filter = nullptr;
    FileListBox* m_fileList = nullptr;
    QFrame* m_panel14 = nullptr;
    QCheckBox* m_boxes[5] = {}; ///< CheckBox1 to CheckBox5
    QLabel* m_captions[5] = {}; ///< Label27 to Label31
    QPushButton* m_select = nullptr;
    QPushButton* m_deSelect = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_set = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QFrame* m_panel15 = nullptr;
    Gauge* m_gauge = nullptr;
};
