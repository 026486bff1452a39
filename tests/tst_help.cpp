// The help file, its window and the help contexts of controls.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTextDocumentFragment>

#include "cleanstate.h"
#include "gui/app/zelto_c1.h"
#include "gui/platform/helpviewer.h"
#include "mainwindowfixture.h"
#include "scriptedmessages.h"

namespace {

// The path comes from the build as a macro, so the tests read the help text of the source tree and
// not an installed copy.
const QString kHelpFile = QStringLiteral(ORVANTA_HELP_SOURCE);

/// Every help context a control of the window carries, with what it is.
const struct
{
    // The tests compare these numbers with the help file in both directions. A control with a new
    // context needs a row here, a topic in the file and a link in the contents topic. The gaps,
    // such as 109, are numbers for which the file must have no topic.
    int context;
    // Used only in the names of data rows, to make a failure readable.
    const char* what;
} kContexts[] = {
    {100, "contents"},
    {101, "Stamp page"},
    {102, "directory lists"},
    {103, "drive boxes"},
    {104, "file lists"},
    {105, "file-type boxes"},
    {106, "stamping speed"},
    {107, "Stamp button"},
    {108, "Cancel buttons"},
    {112, "Select buttons"},
    {113, "de-select buttons"},
    {114, "Refresh buttons"},
    {116, "date to stamp"},
    {117, "time to stamp"},
    {123, "Calendar page"},
    {124, "month field"},
    {125, "year field"},
    {126, "month spin button"},
    {127, "year spin button"},
    {128, "calendar"},
    {129, "Use button"},
    {130, "Reset button"},
    {131, "Error Log page"},
    {132, "navigator"},
    {133, "grid"},
    {134, "date of error"},
    {135, "time of error"},
    {136, "Error Source"},
    {137, "attribute panels"},
    {138, "Apply buttons"},
    {139, "Empty button"},
    {140, "Attributes page"},
};

// Collects the targets of links written exactly as href="#topic-N" with double quotes; other links
// are ignored. The result is a set, so two links to 100 and one to 106 give {100, 106}.
QSet<int> linkedTopics(const QString& html)
{
    static const QRegularExpression link(QStringLiteral("href=\"#topic-(\\d+)\""));
    QSet<int> targets;
    for (auto it = link.globalMatch(html); it.hasNext();)
        targets.insert(it.next().captured(1).toInt());
    return targets;
}

// Replaces an existing file and returns false if it can't be opened or takes fewer bytes than
// given. The file is closed when the function returns, before the code under test reads it.
bool writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size();
}

} // namespace

// Tests help in three layers: the lookup functions and the contents of the help file, then a
// HelpViewer on its own, then the main window with F1, Help buttons and the menu. The main window
// fixture is built anew for every test, also for those that never show it.
class TestHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void contextOfControl_data();
    void contextOfControl();
    void everyContextHasItsTopic_data();
    void everyContextHasItsTopic();
    void contentsLinksToEveryTopic();
    void everyLinkLeadsToATopic();
    void locate_data();
    void locate();
    void searchesBesideTheProgramFirst();
    void fileThatCannotBeReadShowsANote_data();
    void fileThatCannotBeReadShowsANote();
    void contextWithoutTopicShowsANote();
    void readAndClosedByKeyboard();

    void f1OpensTheFocusedControlsContext_data();
    void f1OpensTheFocusedControlsContext();
    void f1WithShiftCtrlOrAltIsNoHelp();
    void f1InAnOpenMenuDoesNothing();
    void f1InADropDownListIsItsBoxsHelp();
    void helpButtonsOpenTheirPage_data();
    void helpButtonsOpenTheirPage();
    void contentsAlsoFromTheDateField();

private:
    /// The help context the window shows; 0 when it shows none.
    static int shownContext(const TZelto_F1& window);

    // One object for the whole run, checked after each test. It is declared before m_main and so
    // outlives the window.
    ScriptedMessages m_messages;
    std::unique_ptr<MainWindowFixture> m_main;
};

void TestHelp::init()
{
    m_main = std::make_unique<MainWindowFixture>();
    QVERIFY(m_main->isValid());
    // Stored on the application object rather than in the fixture, so it has to be in place before
    // a test shows the window and asks for help.
    qApp->setProperty("helpFile", kHelpFile);
}

void TestHelp::cleanup()
{
    // The window goes first, so that the check of the clean state runs after everything it owns
    // has been destroyed.
    m_main.reset();
    verifyCleanState(m_messages);
}

// Zero covers three cases: no viewer created yet, a viewer that is hidden, and a visible viewer
// showing a note instead of a topic. Real contexts start at 100, so the value can't be mistaken
// for one.
int TestHelp::shownContext(const TZelto_F1& window)
{
    const HelpViewer* viewer = window.helpViewer();
    return viewer && viewer->isVisible() ? viewer->context() : 0;
}

// The nearest context on the way up wins: the box in the panel gets the panel's 137 and not the
// page's 101. The search ends at a window, so the dialog gets 0 although its parent page carries
// 101.
void TestHelp::contextOfControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("context");
    QTest::newRow("its own") << "button" << 108;
    QTest::newRow("from its panel") << "box in panel" << 137;
    QTest::newRow("from its group box") << "box in group" << 136;
    QTest::newRow("from its page") << "label" << 101;
    QTest::newRow("the page itself") << "page" << 101;
    QTest::newRow("none on the way up") << "frame" << 0;
    QTest::newRow("not through its owner window") << "dialog" << 0;
}

void TestHelp::contextOfControl()
{
    QFETCH(QString, control);
    QFETCH(int, context);

    // Owns the whole tree through the parent chain, so the widgets made with new are deleted with
    // it. It is never shown, as the lookup needs only parents and properties.
    QWidget window;
    auto* frame = new QWidget(&window);
    auto* page = new QWidget(frame);
    page->setProperty("helpContext", 101);
    auto* button = new QPushButton(page);
    button->setProperty("helpContext", 108);
    auto* panel = new QWidget(page);
    panel->setProperty("helpContext", 137);
    auto* group = new QGroupBox(page);
    group->setProperty("helpContext", 136);
    const QMap<QString, QWidget*> controls{
        {QStringLiteral("button"), button},
        {QStringLiteral("box in panel"), new QCheckBox(panel)},
        {QStringLiteral("box in group"), new QCheckBox(group)},
        {QStringLiteral("label"), new QWidget(page)},
        {QStringLiteral("page"), page},
        {QStringLiteral("frame"), frame},
        {QStringLiteral("dialog"), new QWidget(page, Qt::Window)},
    };
    QCOMPARE(help::contextOf(controls.value(control)), context);
}

void TestHelp::everyContextHasItsTopic_data()
{
    QTest::addColumn<int>("context");
    // Gives each context a row of its own, such as "101 Stamp page", so one bad topic does not
    // hide the others.
    for (const auto& c : kContexts)
        QTest::addRow("%d %s", c.context, c.what) << c.context;
}

void TestHelp::everyContextHasItsTopic()
{
    QFETCH(int, context);
    QString why;
    const auto file = help::HelpFile::read(kHelpFile, &why);
    // On failure the reason reported by the reader becomes the test's message.
    QVERIFY2(file, qPrintable(why));
    QVERIFY(file->topics.contains(context));
    const QString topic = file->topics.value(context);
    QVERIFY2(topic.contains(QLatin1String("<h1>")), "a topic has a heading");
    // Every topic leads back to the contents, and the contents is not empty.
    if (context != 100)
        QVERIFY(linkedTopics(topic).contains(100));
    // Counted on the plain text, so markup does not help a topic over the limit. More than 80
    // characters means there must be more than a short heading.
    QVERIFY(QTextDocumentFragment::fromHtml(topic).toPlainText().size() > 80);
}

// Compares sets for equality, which catches a missing link as well as a surplus one. The contents
// topic must link to all the others and not to itself.
void TestHelp::contentsLinksToEveryTopic()
{
    const auto file = help::HelpFile::read(kHelpFile);
    QVERIFY(file);
    QCOMPARE(file->title, QStringLiteral("ORVANTA Help"));
    QSet<int> wanted;
    for (const auto& c : kContexts)
        if (c.context != 100)
            wanted.insert(c.context);
    QCOMPARE(linkedTopics(file->topics.value(100)), wanted);
    // No topic for a number no control carries.
    QCOMPARE(QSet<int>(file->topics.keyBegin(), file->topics.keyEnd()), wanted | QSet<int>{100});
}

// The topics may also link to each other, beyond the required link to the contents. Every target
// has to exist, and the message names the topic that holds the dead link.
void TestHelp::everyLinkLeadsToATopic()
{
    const auto file = help::HelpFile::read(kHelpFile);
    QVERIFY(file);
    for (auto it = file->topics.cbegin(); it != file->topics.cend(); ++it) {
        for (int target : linkedTopics(it.value()))
            QVERIFY2(file->topics.contains(target),
                     qPrintable(QStringLiteral("topic %1 links to %2").arg(it.key()).arg(target)));
    }
}

// A bare name is looked up in a, then in b. A name with a slash is not searched for: the path to a
// fails even though b holds the file. An empty name finds nothing although a has a help file.
void TestHelp::locate_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("present"); ///< which of the dirs "a", "b" hold it
    QTest::addColumn<QString>("found");       ///< "a", "b", "as given" or empty
    QTest::newRow("in the first directory") << "Zelto_Hp.Hlp" << QStringList{"a", "b"} << "a";
    QTest::newRow("only in the second") << "Zelto_Hp.Hlp" << QStringList{"b"} << "b";
    QTest::newRow("nowhere") << "Zelto_Hp.Hlp" << QStringList{} << "";
    QTest::newRow("a path is taken as it is") << "b/Zelto_Hp.Hlp" << QStringList{"b"} << "as given";
    QTest::newRow("a path to no file") << "a/Zelto_Hp.Hlp" << QStringList{"b"} << "";
    QTest::newRow("no name") << "" << QStringList{"a"} << "";
}

void TestHelp::locate()
{
    QFETCH(QString, name);
    QFETCH(QStringList, present);
    QFETCH(QString, found);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString a = root.filePath(QStringLiteral("a"));
    const QString b = root.filePath(QStringLiteral("b"));
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
    for (const QString& dir : present)
        QVERIFY(writeFile(root.filePath(dir + QStringLiteral("/Zelto_Hp.Hlp")), "x"));
    // A directory of the help file's name is no help file.
    if (!present.contains(QLatin1String("a")))
        QVERIFY(QDir().mkpath(a + QStringLiteral("/Zelto_Hp.Hlp")));

    // The table can't know the temporary directory, so its relative paths are completed here. Bare
    // names stay as they are and must be resolved by the search.
    const QString given = name.contains(QLatin1Char('/')) ? root.filePath(name) : name;
    QString expected;
    if (found == QLatin1String("as given"))
        expected = given;
    else if (!found.isEmpty())
        expected = root.filePath(found + QStringLiteral("/Zelto_Hp.Hlp"));
    QCOMPARE(help::locate(given, {a, b}), expected);
}

// Fixes only the first place: a help file beside the program takes precedence over an installed
// one. The data directory must be in the list, at whatever position.
void TestHelp::searchesBesideTheProgramFirst()
{
    const QStringList dirs = help::searchDirectories();
    QVERIFY(!dirs.isEmpty());
    QCOMPARE(dirs.first(), QCoreApplication::applicationDirPath());
    QVERIFY(dirs.contains(QStringLiteral(ORVANTA_DATA_DIR)));
}

// Two failures with different notes: no file at the path, and a readable HTML file that contains
// no topic.
void TestHelp::fileThatCannotBeReadShowsANote_data()
{
    QTest::addColumn<QByteArray>("contents"); ///< empty: no file at all
    QTest::addColumn<QString>("note");
    QTest::newRow("missing") << QByteArray() << "was not found";
    QTest::newRow("no topics") << QByteArray("<html><body><p>Hello</p></body></html>")
                               << "cannot be read";
}

void TestHelp::fileThatCannotBeReadShowsANote()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, note);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Zelto_Hp.Hlp"));
    if (!contents.isEmpty())
        QVERIFY(writeFile(path, contents));
    QWidget owner;
    HelpViewer viewer(&owner);
    viewer.showContext(path, 101);
    // A failed request still opens the window, with the note as its text and context 0, so the
    // user gets an answer to the key press.
    QVERIFY(viewer.isVisible());
    QCOMPARE(viewer.context(), 0);
    QVERIFY2(viewer.browser()->toPlainText().contains(note),
             qPrintable(viewer.browser()->toPlainText()));
    viewer.close();

    // The next request with a good file shows its topic.
    viewer.showContext(kHelpFile, 101);
    // The same viewer is used again, so an earlier failure must not stick.
    QCOMPARE(viewer.context(), 101);
    viewer.close();
}

void TestHelp::contextWithoutTopicShowsANote()
{
    QWidget owner;
    HelpViewer viewer(&owner);
    // The file itself is good here; 109 is one of the numbers missing from kContexts, and
    // contentsLinksToEveryTopic makes sure no topic exists for it. The note has to name the number
    // that was asked for.
    viewer.showContext(kHelpFile, 109);
    QCOMPARE(viewer.context(), 0);
    QVERIFY(
        viewer.browser()->toPlainText().contains(QLatin1String("no topic for help context 109")));
    viewer.close();
}

void TestHelp::readAndClosedByKeyboard()
{
    QWidget owner;
    HelpViewer viewer(&owner);
    viewer.showContext(kHelpFile, 106);
    // Focus and the Alt mnemonics below depend on the viewer being the active window, which the
    // window system may grant only after a delay.
    QVERIFY(QTest::qWaitForWindowActive(&viewer));
    QCOMPARE(viewer.windowTitle(), QStringLiteral("ORVANTA Help"));
    QCOMPARE(viewer.context(), 106);
    QTextBrowser* text = viewer.browser();
    // The text has the focus from the start, so reading, scrolling and following links need no
    // mouse.
    QVERIFY(text->hasFocus());
    QVERIFY(text->toPlainText().startsWith(QLatin1String("Stamping speed")));

    // Tab reaches the topic's first link (to the contents), Enter follows it.
    QTest::keyClick(text, Qt::Key_Tab);
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(viewer.context(), 100);
    // Alt+B goes back, Alt+C to the contents again (a mnemonic presses its
    // button after the button's short animation).
    QTest::keyClick(&viewer, Qt::Key_B, Qt::AltModifier);
    QTRY_COMPARE(viewer.context(), 106);
    QTest::keyClick(&viewer, Qt::Key_C, Qt::AltModifier);
    QTRY_COMPARE(viewer.context(), 100);
    QTest::keyClick(text, Qt::Key_PageDown);
    // Passes only if the contents topic is longer than the window is high, so it depends on the
    // viewer's size as well as on the help text.
    QVERIFY(text->verticalScrollBar()->value() > 0);

    // Sent to the text browser, where the focus is, yet it must close the whole window.
    QTest::keyClick(text, Qt::Key_Escape);
    QVERIFY(!viewer.isVisible());
}

// Several controls share a context across pages: both Cancel buttons expect 108, and the attribute
// boxes of Error Log and Attributes both expect 137. The expected number therefore does not tell
// the page.
void TestHelp::f1OpensTheFocusedControlsContext_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("context");
    QTest::newRow("speed bar") << int(pgStamp) << "ScrollBar1" << 106;
    QTest::newRow("date field") << int(pgStamp) << "mskInputDate" << 116;
    QTest::newRow("Stamp's file list") << int(pgStamp) << "FileListBox1" << 104;
    QTest::newRow("Stamp's Cancel") << int(pgStamp) << "btnStampCancel" << 108;
    QTest::newRow("month spin button") << int(pgCalendar) << "sbtCalendarMonth" << 126;
    QTest::newRow("calendar") << int(pgCalendar) << "Calendar1" << 128;
    QTest::newRow("Reset") << int(pgCalendar) << "btnCalendarReset" << 130;
    QTest::newRow("navigator") << int(pgErrorLog) << "DBNavigator1" << 132;
    QTest::newRow("Error Source box") << int(pgErrorLog) << "DBCheckBox5" << 136;
    QTest::newRow("Error Log attribute box") << int(pgErrorLog) << "DBCheckBox1" << 137;
    QTest::newRow("Attributes check box") << int(pgAttributes) << "CheckBox3" << 137;
    QTest::newRow("Attributes' drive box") << int(pgAttributes) << "DriveComboBox2" << 103;
    QTest::newRow("Attributes' Cancel") << int(pgAttributes) << "btnAttributesCancel" << 108;
}

void TestHelp::f1OpensTheFocusedControlsContext()
{
    QFETCH(int, page);
    QFETCH(QString, control);
    QFETCH(int, context);
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    // The page must be in front first, because a widget on a hidden page can't take the focus and
    // the check below would fail.
    window->state().TabbedNotebook1->setCurrentIndex(page);
    auto* widget = window->findChild<QWidget*>(control);
    QVERIFY(widget);
    widget->setFocus();
    QVERIFY(widget->hasFocus());

    QTest::keyClick(widget, Qt::Key_F1);
    QCOMPARE(shownContext(*window), context);
    // The help window is the main window's own.
    QCOMPARE(window->helpViewer()->parentWidget(), window);
    // Help must open without any message box or beep.
    QVERIFY(m_messages.log().isEmpty());
    window->hide();
    window->helpViewer()->close();
}

// Uses the speed bar, for which plain F1 gives 106, so a result of 0 can only be due to the
// modifier. Each of the three is tried alone, and a help window opened by any one of them would
// still be visible at the check.
void TestHelp::f1WithShiftCtrlOrAltIsNoHelp()
{
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    auto* bar = window->findChild<QWidget*>(QStringLiteral("ScrollBar1"));
    bar->setFocus();
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        QTest::keyClick(bar, Qt::Key_F1, modifier);
    QCOMPARE(shownContext(*window), 0);
    window->hide();
}

void TestHelp::f1InAnOpenMenuDoesNothing()
{
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    auto* options = window->findChild<QMenu*>(QStringLiteral("Options1"));
    // Unlike exec, popup returns at once, so the test can go on sending keys while the menu is
    // open.
    options->popup(window->mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(options));
    // Moves to a menu item first, so F1 arrives while an item is highlighted, as it would for a
    // user reading the menu.
    QTest::keyClick(options, Qt::Key_Down);
    QTest::keyClick(options, Qt::Key_F1);
    QCOMPARE(shownContext(*window), 0);
    options->hide();
    window->hide();
}

// The open list sits in a pop-up window of its own. Since the search for a context ends at
// windows, as contextOfControl requires, the list can't get the box's 103 by the plain way up and
// needs separate treatment.
void TestHelp::f1InADropDownListIsItsBoxsHelp()
{
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    auto* drives = window->findChild<QComboBox*>(QStringLiteral("DriveComboBox1"));
    drives->setFocus();
    drives->showPopup();
    QWidget* list = drives->view();
    // Waits for the list to appear, so that the key goes to an open list and not to a closed box.
    QTRY_VERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_F1);
    QCOMPARE(shownContext(*window), 103);
    drives->hidePopup();
    window->helpViewer()->close();
}

// These buttons open the topic of the page as a whole, for example 101 for Stamp, and not one
// about the button.
void TestHelp::helpButtonsOpenTheirPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("context");
    QTest::newRow("Stamp") << int(pgStamp) << "btnStampHelp" << 101;
    QTest::newRow("Calendar") << int(pgCalendar) << "btnCalendarHelp" << 123;
    QTest::newRow("Error Log") << int(pgErrorLog) << "btnErrorLogHelp" << 131;
    QTest::newRow("Attributes") << int(pgAttributes) << "btnAttributesHelp" << 140;
}

void TestHelp::helpButtonsOpenTheirPage()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(int, context);
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    window->state().TabbedNotebook1->setCurrentIndex(page);
    // Clicked from code, so the focus plays no part here, in contrast to the F1 tests.
    window->findChild<QAbstractButton*>(button)->click();
    QCOMPARE(shownContext(*window), context);
    QVERIFY(window->helpViewer()->browser()->toPlainText().contains(QLatin1String(" page")));
    window->hide();
    window->helpViewer()->close();
}

// Ctrl+C would normally copy inside a line edit. In the main window it must open the help contents
// instead, even with the focus in the date field.
void TestHelp::contentsAlsoFromTheDateField()
{
    TZelto_F1* window = m_main->show();
    QVERIFY(window);
    auto* date = window->findChild<QLineEdit*>(QStringLiteral("mskInputDate"));
    date->setFocus();
    // Gives a copy something to take, so an unchanged clipboard really shows that no copy was
    // made. The known text "before" makes a change visible.
    date->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::keyClick(date, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(shownContext(*window), 100);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    // With the viewer closed, shownContext is 0 again. The second 100 must then come from the menu
    // action and not from the key press above.
    window->helpViewer()->close();

    window->findChild<QAction*>(QStringLiteral("Contents1"))->trigger();
    QCOMPARE(shownContext(*window), 100);
    window->hide();
    window->helpViewer()->close();
}

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
