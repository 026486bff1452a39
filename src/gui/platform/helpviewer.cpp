/*
 * Finds a help file, splits its HTML into numbered topics and shows them in a window of its own. A
 * request goes through showContext, which locates and reads the file anew, clears the history and
 * shows the topic or a note saying why it cannot. Links, Contents and Back then move between
 * topics of the loaded file; the first two push the topic being left onto the history and Back
 * pops it. A current context of 0 means that a note, not a topic, is on screen.
 */
#include "gui/platform/helpviewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QUrl>
#include <QVBoxLayout>

#ifndef ORVANTA_DATA_DIR
// Used when the build defines no directory; searchDirectories puts it last.
#define ORVANTA_DATA_DIR "/usr/local/share/orvanta"
#endif

namespace {

// The topic the Contents button opens; a help file without a section topic-100 gets a note
// instead.
constexpr int kContents = 100;

// The dot matches line breaks too, so a title, style or topic may run over several lines.
QRegularExpression pattern(const char* text)
{
    return QRegularExpression(QLatin1String(text),
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

namespace help {

// The nearest non-zero context wins, starting with the widget itself. A widget without the
// property reads as 0 and passes the question to its parent. The climb ends at the window, so a
// dialog never takes its owner's context.
int contextOf(const QWidget* w)
{
    for (; w; w = w->parentWidget()) {
        const int context = w->property("helpContext").toInt();
        if (context != 0)
            return context;
        if (w->isWindow())
            break;
    }
    return 0;
}

// Gives no value on failure, with the reason in error unless that is null. A file without topics
// counts as a failure, so a HelpFile that is returned has at least one.
std::optional<HelpFile> HelpFile::read(const QString& path, QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    const QString text = QString::fromUtf8(file.readAll());
    // Checked after reading, because readAll reports no failure itself and may return only part of
    // the file.
    if (file.error() != QFileDevice::NoError)
        return failed(file.errorString());

    HelpFile help;
    const QRegularExpressionMatch title = pattern("<title[^>]*>(.*?)</title>").match(text);
    if (title.hasMatch())
        help.title = QTextDocumentFragment::fromHtml(title.captured(1)).toPlainText().trimmed();
    const QRegularExpressionMatch style = pattern("<style[^>]*>(.*?)</style>").match(text);
    if (style.hasMatch())
        help.styleSheet = style.captured(1);
    // A section with id "topic-102" is stored under 102. The lazy match ends at the first closing
    // tag, so sections cannot be nested.
    const QRegularExpression section =
        pattern("<section\\s+id\\s*=\\s*\"topic-(\\d+)\"[^>]*>(.*?)</section>");
    for (auto it = section.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch topic = it.next();
        help.topics.insert(topic.captured(1).toInt(), topic.captured(2));
    }
    if (help.topics.isEmpty())
        return failed(QStringLiteral("It holds no help topics."));
    return help;
}

// For a program in /opt/app/bin the order is that directory, /opt/app/share/orvanta, then the
// built-in one. cleanPath resolves the "..", so the built-in path is recognised and not listed
// twice.
QStringList searchDirectories()
{
    const QString beside = QCoreApplication::applicationDirPath();
    QStringList dirs{beside};
    // An installed tree moved elsewhere keeps its data beside its bin/.
    const QString relative = QDir::cleanPath(beside + QStringLiteral("/../share/orvanta"));
    const QString installed = QStringLiteral(ORVANTA_DATA_DIR);
    for (const QString& dir : {relative, installed})
        if (!dirs.contains(dir))
            dirs << dir;
    return dirs;
}

// The first directory holding a regular file of that name wins. A name with a slash is taken as a
// path and not searched for; a relative one depends on the working directory. An empty result
// means not found.
QString locate(const QString& name, const QStringList& dirs)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/')))
        return QFileInfo(name).isFile() ? name : QString();
    for (const QString& dir : dirs) {
        const QString path = dir + QLatin1Char('/') + name;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace help

HelpViewer::HelpViewer(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("ORVANTA Help"));
    resize(520, 440);

    m_contents = new QPushButton(QStringLiteral("&Contents"), this);
    m_contents->setObjectName(QStringLiteral("helpContents"));
    m_back = new QPushButton(QStringLiteral("&Back"), this);
    m_back->setObjectName(QStringLiteral("helpBack"));
    m_close = new QPushButton(QStringLiteral("C&lose"), this);
    m_close->setObjectName(QStringLiteral("helpClose"));
    for (QPushButton* button : {m_contents, m_back, m_close}) {
        button->setAutoDefault(false);
        // A click on a button leaves the focus in the text, so the keys go on scrolling it.
        button->setFocusPolicy(Qt::TabFocus);
    }

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    // Links arrive at linkActivated instead of being loaded by the browser.
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_contents);
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    auto* column = new QVBoxLayout(this);
    column->addLayout(buttons);
    column->addWidget(m_browser, 1);

    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpViewer::linkActivated);
    connect(m_contents, &QPushButton::clicked, this, &HelpViewer::contents);
    connect(m_back, &QPushButton::clicked, this, &HelpViewer::back);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    auto* backKey = new QShortcut(QKeySequence(QKeySequence::Back), this);
    connect(backKey, &QShortcut::activated, this, &HelpViewer::back);
    updateButtons();
}

HelpViewer::~HelpViewer() = default;

void HelpViewer::showContext(const QString& fileName, int context)
{
    // Read afresh at each request, so a help file put in place or mended
    // while the program runs is taken.
    const QString path = help::locate(fileName);
    QString why;
    m_file = path.isEmpty() ? std::nullopt : help::HelpFile::read(path, &why);
    // The history holds topic numbers of the file shown before, which may mean nothing in this
    // one.
    m_history.clear();
    if (m_file) {
        if (!m_file->title.isEmpty())
            setWindowTitle(m_file->title);
        // Set before showTopic, as a default style sheet applies only to HTML set after it.
        m_browser->document()->setDefaultStyleSheet(m_file->styleSheet);
        showTopic(context);
    } else if (path.isEmpty()) {
        QStringList places;
        for (const QString& dir : help::searchDirectories())
            places << dir.toHtmlEscaped();
        // Both values go into one arg call, so a "%2" inside a file name is not taken for the
        // second place.
        showNote(QStringLiteral("The help file %1 was not found. It is looked for in:<br>%2")
                     .arg(fileName.toHtmlEscaped(), places.join(QStringLiteral("<br>"))));
    } else {
        showNote(QStringLiteral("The help file %1 cannot be read.<br>%2")
                     .arg(path.toHtmlEscaped(), why.toHtmlEscaped()));
    }
    if (!m_placed) {
        // First shown over the middle of its owner, within the screen; then
        // wherever the user moves it.
        m_placed = true;
        if (const QWidget* owner = parentWidget()) {
            QRect frame(QPoint(), size());
            frame.moveCenter(owner->window()->frameGeometry().center());
            if (const QScreen* screen = owner->screen()) {
                const QRect room = screen->availableGeometry();
                // Keeps the whole width visible: on a screen from 0 to 1919, a window 520 wide
                // gets a left edge between 0 and 1399.
                frame.moveLeft(qBound(room.left(), frame.left(), room.right() - frame.width()));
                frame.moveTop(qBound(room.top(), frame.top(), room.bottom() - frame.height()));
            }
            move(frame.topLeft());
        }
    }
    show();
    raise();
    activateWindow();
    m_browser->setFocus(Qt::OtherFocusReason);
}

// Needs m_file to hold a file; each caller makes sure of it. A missing topic becomes a note, which
// sets the context to 0.
void HelpViewer::showTopic(int context)
{
    const auto topic = m_file->topics.constFind(context);
    if (topic == m_file->topics.cend()) {
        showNote(QStringLiteral("The help file has no topic for help context %1.").arg(context));
        return;
    }
    m_context = context;
    m_browser->setHtml(*topic);
    updateButtons();
}

// The text is inserted as HTML, so callers must escape names and messages they put in it.
void HelpViewer::showNote(const QString& text)
{
    m_context = 0;
    m_browser->document()->setDefaultStyleSheet(QString());
    m_browser->setHtml(QStringLiteral("<p>") + text + QStringLiteral("</p>"));
    updateButtons();
}

void HelpViewer::linkActivated(const QUrl& url)
{
    static const QRegularExpression topicLink(QStringLiteral("^topic-(\\d+)$"));
    const QRegularExpressionMatch match = topicLink.match(url.fragment());
    // Takes only links within the file, such as "#topic-102"; one with a path or another fragment
    // does nothing.
    if (!m_file || !url.path().isEmpty() || !match.hasMatch())
        return;
    const int context = match.captured(1).toInt();
    if (context == m_context)
        return;
    // Pushed before showTopic, which overwrites m_context and sets the Back button by the history.
    // A note has no number to return to and is left out.
    if (m_context != 0)
        m_history << m_context;
    showTopic(context);
}

void HelpViewer::contents()
{
    if (!m_file || m_context == kContents)
        return;
    if (m_context != 0)
        m_history << m_context;
    showTopic(kContents);
}

// After topics 100, 102 and 103 the history is 100, 102; Back shows 102 and leaves 100. The topic
// left is not kept, so there is no way forward again.
void HelpViewer::back()
{
    if (!m_file || m_history.isEmpty())
        return;
    showTopic(m_history.takeLast());
}

// Has to run after each change of the file or the history; showTopic and showNote both end with
// it.
void HelpViewer::updateButtons()
{
    m_contents->setEnabled(m_file.has_value());
    m_back->setEnabled(m_file.has_value() && !m_history.isEmpty());
}
