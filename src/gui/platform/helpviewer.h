#pragma once

#include <optional>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;
class QTextBrowser;
class QUrl;

namespace help {

/// The help context of w: its own "helpContext" property, or that of the
/// nearest enclosing widget with a non-zero one; 0 when none on the way up.
int contextOf(const QWidget* w);

/// The help file: one HTML file whose topics are its
/// <section id="topic-NNN"> elements, NNN being the context number.
struct HelpFile
{
    QString title;
    QString styleSheet;
    QMap<int, QString> topics;

    /// Reads the file at path; nullopt, with the reason in *error, when it
    /// cannot be read or holds no topic.
    static std::optional<HelpFile> read(const QString& path, QString* error = nullptr);
};

/// Where a help file given by a bare name is looked for, in order: beside
/// the executable, then the installed data directory.
QStringList searchDirectories();

/// The full path of the help file name: name itself when it has a
/// directory, else the first of dirs that holds it; empty when none does.
QString locate(const QString& name, const QStringList& dirs = searchDirectories());

} // namespace help

/// The help window: shows one topic of the help file at a time, at a context
/// number, with links between topics, Contents and Back. Owned by the main
/// window; one window serves every request and comes to the front for each.
/// Esc or Close hides it.
class HelpViewer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewer)

public:
    explicit HelpViewer(QWidget* owner);
    ~HelpViewer() override;

    /// Reads the help file fileName (looked up by help::locate) and shows its
    /// topic for context. A file that cannot be read, or a context without a
    /// topic, shows a note saying so in the window instead.
    void showContext(const QString& fileName, int context);

    /// The context of the topic shown; 0 while a note stands in its place.
    int context() const { return m_context; }
    QTextBrowser* browser() const { return m_browser; }

private:
    void showTopic(int context);
    void showNote(const QString& text);
    void linkActivated(const QUrl& url);
    void contents();
    void back();
    void updateButtons();

    std::optional<help::HelpFile> m_file;
    int m_context = 0;
    bool m_placed = false;
    QList<int> m_history; ///< topics shown before the current one
    QTextBrowser* m_browser = nullptr;
    QPushButton* m_contents = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_close = nullptr;
};
