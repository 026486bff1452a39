#pragma once

#include <QByteArray>
#include <QComboBox>

class DirectoryListBox;

/// The mounted volumes, shown by root path and name. Choosing one moves the
/// linked directory list to its root.
class DriveComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriveComboBox)

public:
    /// Lists the volumes and shows the one holding the current directory.
    explicit DriveComboBox(QWidget* parent = nullptr);
    ~DriveComboBox() override;

    /// The directory list that follows the chosen volume (not owned).
    void setDirList(DirectoryListBox* list);
    DirectoryListBox* dirList() const { return m_dirList; }

    /// The chosen volume's root path, native bytes.
    QByteArray drive() const;
    /// Chooses the volume with this root and moves the directory list there.
    /// InOutError when its root cannot be read; the choice then stays as it was.
    void setDrive(const QByteArray& root);
    /// The volume's root as the row of the list shows it.
    QByteArray rootAt(int row) const;

Q_SIGNALS:
    /// The chosen volume changed.
    void Change();

private:
    void choose(int row);

    DirectoryListBox* m_dirList = nullptr;
    int m_current = -1;
};
