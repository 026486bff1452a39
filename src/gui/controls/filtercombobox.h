#pragma once

#include <QComboBox>
#include <QStringList>

class FileListBox;

/// File types to view: shows the labels of a "label|pattern|label|pattern"
/// text; choosing one sets the linked file list's mask.
class FilterComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilterComboBox)

public:
    explicit FilterComboBox(QWidget* parent = nullptr);
    ~FilterComboBox() override;

    /// Rows of a label and a pattern, all separated by "|"; the first row is
    /// chosen. A label without its pattern counts as the pattern "*.*".
    void setFilter(const QString& filter);
    QString filter() const { return m_filter; }

    /// The file list whose mask follows the chosen row (not owned); it takes
    /// the chosen row's mask at once.
    void setFileList(FileListBox* list);
    FileListBox* fileList() const { return m_fileList; }

    /// The chosen row's pattern ("*.*" with no rows).
    QString mask() const;
    QString maskAt(int row) const;

Q_SIGNALS:
    /// The chosen row changed.
    void Change();

private:
    void choose(int row);

    FileListBox* m_fileList = nullptr;
    QString m_filter;
    QStringList m_masks;
    int m_current = -1;
};
