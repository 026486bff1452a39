#pragma once

#include <QByteArray>
#include <QListWidget>

class FileListBox;

/// The path from "/" down to a directory, then that directory's
/// subdirectories. Opening an entry (double-click or Enter) moves there and
/// moves the linked file list with it.
class DirectoryListBox final : public QListWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DirectoryListBox)

public:
    /// Starts on the current directory.
    explicit DirectoryListBox(QWidget* parent = nullptr);
    ~DirectoryListBox() override;

    /// The file list that follows this list's directory (not owned).
    void setFileList(FileListBox* list);
    FileListBox* fileList() const { return m_fileList; }

    /// Native bytes; ends in "/" only at "/".
    QByteArray directory() const { return m_directory; }
    /// Moves to the directory and its file list with it. InOutError when it
    /// cannot be read; the list then stays as it was.
    void setDirectory(const QByteArray& directory);

    /// The directory an entry stands for.
    QByteArray entryDirectory(int row) const;

Q_SIGNALS:
    /// The directory changed.
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void open(int row);
    void fill(const QByteArray& directory, const std::vector<QByteArray>& subdirectories);

    FileListBox* m_fileList = nullptr;
    QByteArray m_directory;
};
