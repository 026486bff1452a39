/*
 * Drives a StampPage through its widgets and checks what it does to real files in a temporary
 * directory. Before a test, init() puts a scripted clock, default regional settings, scripted
 * message boxes and a fresh error log table in place; cleanup() takes them down in an order that
 * keeps borrowed objects alive. Most walk tests create files with an old time, type a date and
 * time, press Stamp and compare modification times, status texts, messages and log rows. Stamp
 * runs the whole walk inside the click but lets the event loop turn between files, so
 * StatusRecorder can watch the status line and its hook can change the page, the list or the table
 * in mid-walk. Since pointers into the fixture are shared by the tests, they hold only between
 * init() and cleanup().
 */
#include <memory>

#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "childtest.h"
#include "cleanstate.h"
#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/clock.h"
#include "core/platform/dispatch.h"
#include "core/platform/errors.h"
#include "core/platform/regional.h"
#include "gui/controls/directorylistbox.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/filtercombobox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/filtertext.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/stamppage.h"
#include "pagefixture.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

// Local time, like kStamp, and far from any time the tests type, so a file still showing it was
// not touched.
const QDateTime kOld(QDate(2001, 9, 9), QTime(3, 46, 40));
// The expected second is 6 although 7 is typed: an odd second comes out as the even one below it.
// Typing an odd value makes the tests notice if that rounding changes.
const QDateTime kStamp(QDate(2026, 12, 21), QTime(13, 5, 6)); // typed as 1:05:07 PM

/// Notes every new text of the status line: a zero timer samples it on each
/// pass of the event loop, and the walk lets the loop run after each text.
class StatusRecorder
{
public:
    // The label must outlive the recorder. The lambda holds this, and the QTimer member makes the
    // class non-copyable, so the captured pointer stays valid as long as the timer can fire.
    explicit StatusRecorder(QLabel* label) : m_label(label)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { sample(); });
        m_timer.start();
    }
    // Equal neighbours are folded into one entry, so a text that stays up over many passes of the
    // loop counts once. The last text of a walk is set with no pass of the loop after it, so tests
    // that compare the full list call this by hand once the click has returned.
    void sample()
    {
        const QString text = m_label->text();
        if (!m_texts.isEmpty() && m_texts.last() == text)
            return;
        // Stored before the hook runs, so a hook that lets the loop turn again would find the text
        // already known and would not be called twice for it.
        m_texts << text;
        if (onText)
            onText(text);
    }
    QStringList texts() const { return m_texts; }
    // Runs inside the event loop, thus in the middle of the walk, after the status text of one
    // file and before the next file is reached. Tests use it to change things at exactly that
    // point. May stay empty.
    std::function<void(const QString&)> onText;

private:
    QLabel* m_label;
    QTimer m_timer;
    QStringList m_texts;
};

// Whole seconds only, so the result compares exactly with toSecsSinceEpoch().
qint64 mtimeOf(const QByteArray& path)
{
    struct stat st
    {
    };
    ::stat(path.constData(), &st);
    return qint64(st.st_mtim.tv_sec);
}

} // namespace

using IntList = QList<int>;

class TestStampPage : public QObject
{
    Q_OBJECT

private:
    // Declaration order matters as a fallback: members are destroyed in reverse, so the page goes
    // before the fixture whose state it was built with, as in cleanup().
    std::unique_ptr<TestDir> m_dir;
    std::unique_ptr<ScriptedMessages> m_messages;
    std::unique_ptr<PageFixture> m_env;
    // This pointer and the next two are borrowed from m_env and dangle once cleanup() has reset
    // it; init() sets them anew for the next test.
    TSleeper* m_sleeper = nullptr;
    QLabel* m_label7 = nullptr;
    ErrorLogTable* m_table = nullptr;
    std::unique_ptr<StampPage> m_page;
    // The next reading of the scripted clock. Each read adds 10 ms, so tests that expect a certain
    // time set it again just before the page reads it.
    QDateTime m_now;

    FileListBox* list() const { return m_page->FileListBox1(); }

    /// Creates the files (old time; the read-only ones without write bits),
    /// shows them in the list and selects the chosen entries.
    QList<QByteArray> makeFiles(const QList<QByteArray>& names, const IntList& selected,
                                const IntList& readOnly = {})
    {
        // Paths come back in the order of names. The index lists refer to names as well as to rows
        // of the list, so names must be given in the order the list shows them; otherwise the
        // wrong rows would be selected.
        QList<QByteArray> paths;
        for (int i = 0; i < names.size(); ++i) {
            TestDir::File f;
            f.mtime = kOld;
            if (readOnly.contains(i))
                f.mode = 0444;
            paths << m_dir->create(names[i], f);
        }
        // Comes after the files exist, since the list shows what is in the directory when it is
        // read, and before the selection, which needs the rows.
        list()->setDirectory(m_dir->path());
        for (int i : selected)
            list()->setSelected(i, true);
        return paths;
    }

    // Sets the texts that belong to kStamp. setText() does not move the focus, so the exit checks
    // of the two fields do not run here.
    void typeStampTexts()
    {
        m_page->mskInputDate()->setText(QStringLiteral("12/21/2026"));
        m_page->mskInputTime()->setText(QStringLiteral("1:05:07 PM"));
    }

    // Keeps only rows flagged as a date and time failure and not as an attribute failure; a
    // failure logged under other flags is missing from the result and breaks the comparison in
    // walk(). Moves the table's cursor to the end, so a caller that reads fields afterwards has to
    // position it again.
    QList<QByteArray> loggedPaths()
    {
        QList<QByteArray> out;
        for (m_table->First(); !m_table->Eof(); m_table->Next()) {
            if (m_table->fieldAsBoolean(QStringLiteral("Date Time Error")) &&
                !m_table->fieldAsBoolean(QStringLiteral("Attribute Error")))
                out << m_table->fieldAsBytes(QStringLiteral("File Name"));
        }
        return out;
    }

    // Needed before any test that depends on keyboard focus, because a widget only gets it in an
    // active window. The QVERIFY returns from this helper alone: on a timeout the test is marked
    // failed, but its remaining lines still run.
    void showActive()
    {
        m_page->show();
        QApplication::setActiveWindow(m_page.get());
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    }

    // The click is handled synchronously: when this returns, the walk has ended and its results
    // can be compared. Answers to message boxes therefore have to be scripted before the call.
    void click() { m_page->btnStampStamp()->click(); }

private Q_SLOTS:
    // The clock, the settings and the disk size are installed before the page is built, because
    // SetInitialTexts() already reads the date and time and formats them.
    void init()
    {
        m_dir = std::make_unique<TestDir>();
        m_messages = std::make_unique<ScriptedMessages>();
        regional::setSettings(regional::Settings());
        // Every read of the clock moves it on, so failure rows never share a key.
        m_now = QDateTime(QDate(2026, 12, 21), QTime(10, 0, 0));
        clk::setSource([this] {
            const QDateTime now = m_now;
            m_now = m_now.addMSecs(10);
            return now;
        });
        // One GiB free, whatever the path, so that the outcome of logging does not hang on the
        // disk of the machine running the tests.
        errorlog::setDiskFreeSource([](const QByteArray&) { return qint64(1) << 30; });

        m_env = std::make_unique<PageFixture>();
        m_sleeper = &m_env->sleeper;
        m_label7 = &m_env->status;
        m_table = m_env->table.get();
        QVERIFY(m_env->createTable());
        m_page = std::make_unique<StampPage>(m_env->state, nullptr);
        // Fills the date and time fields from the clock: 12/21/26 and 10:00:00 AM under the
        // default settings. Tests that leave a field alone rely on these texts being valid.
        m_page->SetInitialTexts();
    }

    void cleanup()
    {
        // walk() makes the fixture's database directory the current one, so the process steps out
        // of it before the fixture is dropped.
        QDir::setCurrent(QDir::rootPath());
        // The handler set by listShortenedDuringWalk() captures a local list by reference and must
        // not outlive that test.
        dispatch::setExceptionHandler({});
        // The page goes first, since it works on the fixture's state. After escapeClicksCancel()
        // the pointer is already empty and this does nothing.
        m_page.reset();
        m_env.reset();
        errorlog::setDiskFreeSource({});
        clk::setSource({});
        regional::setSettings(std::nullopt);
        // Runs after the sources and settings are put back and while m_messages still exists,
        // because it inspects both the global state and the messages a test left behind.
        verifyCleanState(*m_messages);
        m_messages.reset();
        m_dir.reset();
    }

    // One row for each widget, looked up by object name. The caption column is compared only for
    // buttons and labels, so for the list boxes, panels, bevels and edit fields its empty string
    // is a filler.
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("helpContext");
        QTest::newRow("directories") << "DirectoryListBox1"
                                     << ""
                                     << "Directory selection" << 102;
        QTest::newRow("drives") << "DriveComboBox1"
                                << ""
                                << "Drive selection" << 103;
        QTest::newRow("files") << "FileListBox1"
                               << ""
                               << "File selection" << 104;
        QTest::newRow("filter") << "FilterComboBox1"
                                << ""
                                << "Select type of files to be viewed" << 105;
        QTest::newRow("speed bar") << "ScrollBar1"
                                   << ""
                                   << "Select Stamping speed" << 106;
        QTest::newRow("date") << "mskInputDate"
                              << ""
                              << "Date to be Stamped" << 116;
        QTest::newRow("time") << "mskInputTime"
                              << ""
                              << "Time to be Stamped" << 117;
        QTest::newRow("select") << "btnStampSelect"
                                << "Selec&t"
                                << "Select all files" << 112;
        QTest::newRow("de-select") << "btnStampDeSelect"
                                   << "&de-select"
                                   << "De-select all files" << 113;
        QTest::newRow("refresh") << "btnStampRefresh"
                                 << "&Refresh"
                                 << "Update file list" << 114;
        QTest::newRow("stamp") << "btnStampStamp"
                               << "Sta&mp"
                               << "Stamp selected files" << 107;
        QTest::newRow("cancel") << "btnStampCancel"
                                << "Cancel&?"
                                << "Cancel Stamping" << 108;
        QTest::newRow("help") << "btnStampHelp"
                              << "Help&!"
                              << "Overview of Stamp-Panel" << 101;
        QTest::newRow("speed panel") << "Panel4"
                                     << ""
                                     << "Select Stamping speed" << 0;
        QTest::newRow("speed caption") << "Label15"
                                       << "Stamping Speed: "
                                       << "" << 0;
        QTest::newRow("speed label") << "lblStampingSpeed"
                                     << "Medium"
                                     << "Speed of file stamping" << 0;
        QTest::newRow("gauge") << "ggeGauge1"
                               << ""
                               << "Percentage Stamped" << 0;
        QTest::newRow("date label") << "Label1"
                                    << "Date To Stamp"
                                    << "" << 0;
        QTest::newRow("time label") << "Label2"
                                    << "Time To Stamp"
                                    << "" << 0;
        QTest::newRow("fields bevel") << "Bevel4"
                                      << ""
                                      << "Date and Time to be Stamped" << 0;
        // Both clock labels are expected empty here: they get their text from Timer1Timer(), not
        // from SetInitialTexts().
        QTest::newRow("clock date") << "lblTimerDate"
                                    << ""
                                    << "Current Date" << 0;
        QTest::newRow("clock time") << "lblTimerTime"
                                    << ""
                                    << "Current Time" << 0;
        QTest::newRow("clock bevel") << "Bevel5"
                                     << ""
                                     << "Display of current Date and Time" << 0;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, helpContext);
        auto* w = m_page->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(w->toolTip(), hint);
        // A property that was never set reads as 0, so rows with 0 pass both for a widget without
        // a help context and for one that has 0.
        QCOMPARE(w->property("helpContext").toInt(), helpContext);
        // Button texts are compared raw, with the ampersand that marks the shortcut letter, so
        // moving a shortcut fails the test too.
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            QCOMPARE(button->text(), caption);
        else if (auto* label = qobject_cast<QLabel*>(w))
            QCOMPARE(label->text(), caption);
        if (qobject_cast<QLabel*>(w)) {
            // Labels are dark blue except the speed label, which is dark red.
            const QColor expected =
                name == QLatin1String("lblStampingSpeed") ? QColor(0x80, 0, 0) : QColor(0, 0, 0x80);
            QCOMPARE(w->palette().color(QPalette::WindowText), expected);
        }
    }

    void settingsOfControls()
    {
        // Masked with the horizontal flag, so the vertical alignment is left open.
        QCOMPARE(m_page->lblStampingSpeed()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(m_page->ggeGauge1()->ForeColor(), QColor(Qt::blue));
        QCOMPARE(m_page->ggeGauge1()->MinValue(), 0);
        QCOMPARE(m_page->ggeGauge1()->Progress(), 0);
        QScrollBar* bar = m_page->ScrollBar1();
        QCOMPARE(bar->minimum(), 1);
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 2);
        QCOMPARE(bar->singleStep(), 1);
        QCOMPARE(bar->pageStep(), 1);

        // The filter text: twelve rows, at most 255 characters, all files first.
        QVERIFY(kFilterText.size() <= 255);
        // Captions and patterns alternate, so twelve rows split into 24 parts. An odd count would
        // mean a caption without its pattern.
        QCOMPARE(kFilterText.split(QLatin1Char('|')).size(), 24);
        QVERIFY(kFilterText.startsWith(QLatin1String("All files (*.*)|*.*|")));
        QCOMPARE(m_page->FilterComboBox1()->count(), 12);
        QCOMPARE(m_page->FilterComboBox1()->currentText(), QStringLiteral("All files (*.*)"));
        QCOMPARE(list()->mask(), QStringLiteral("*.*"));

        // Tab order, tab stops only.
        const QStringList expected = {"DirectoryListBox1", "DriveComboBox1", "FileListBox1",
                                      "FilterComboBox1",   "ScrollBar1",     "mskInputDate",
                                      "mskInputTime",      "btnStampSelect", "btnStampDeSelect",
                                      "btnStampRefresh",   "btnStampStamp",  "btnStampCancel",
                                      "btnStampHelp"};
        QStringList order;
        QWidget* first = m_page->DirectoryListBox1();
        QWidget* w = first;
        // The focus chain is a ring that also passes through labels, containers and the page
        // itself, so it is filtered by tab focus. The window test drops widgets living in windows
        // of their own, such as the popup of a combo box. The limit of 40 collected names ends the
        // loop if the ring does not lead back to its first widget.
        do {
            if ((w->focusPolicy() & Qt::TabFocus) && w->window() == m_page.get())
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != first && order.size() < 40);
        QCOMPARE(order, expected);

        // The page fits the main window's page area.
        const QSize size = m_page->minimumSizeHint();
        QVERIFY2(size.width() <= 360 && size.height() <= 200,
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }

    void initialTexts_data()
    {
        QTest::addColumn<bool>("twentyFour");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("defaults") << false << "12/21/26"
                                  << "10:00:00 AM";
        QTest::newRow("24-hour") << true << "12/21/26"
                                 << "10:00:00";
    }
    void initialTexts()
    {
        QFETCH(bool, twentyFour);
        QFETCH(QString, date);
        QFETCH(QString, time);
        regional::Settings s;
        s.twentyFourHour = twentyFour;
        regional::setSettings(s);
        // init() has already used up some readings. At 10 ms each, the first hundred reads from
        // here all fall within 10:00:00, so the text shows that second however often the page
        // looks at the clock.
        m_now = QDateTime(QDate(2026, 12, 21), QTime(10, 0, 0));
        m_page->SetInitialTexts();
        QCOMPARE(m_page->mskInputDate()->text(), date);
        QCOMPARE(m_page->mskInputTime()->text(), time);

        // The two-digit year reads back as today, so the stamp is today's.
        const QList<QByteArray> paths = makeFiles({"a.txt"}, {0});
        // The fields are stamped as SetInitialTexts() left them, which proves that the page can
        // parse its own output under both clock styles.
        click();
        QCOMPARE(m_messages->take(), QStringList());
        QCOMPARE(mtimeOf(paths[0]),
                 QDateTime(QDate(2026, 12, 21), QTime(10, 0, 0)).toSecsSinceEpoch());
    }

    void clock_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::newRow("defaults") << false << "12/21/26"
                                  << "1:05:07 pm";
        QTest::newRow("d.m.y, 24-hour") << true << "21.12.2026"
                                        << "13:05:07";
    }
    // Calls the timer's handler directly, so nothing waits for a real tick. The designator is
    // lower case in the clock label, while the edit field in initialTexts() gets an upper-case
    // one.
    void clock()
    {
        QFETCH(bool, german);
        QFETCH(QString, date);
        QFETCH(QString, time);
        if (german) {
            regional::Settings s;
            // The slashes stand for the date separator: with a dot as separator, December 21
            // becomes 21.12.2026.
            s.shortDateFormat = QStringLiteral("dd/mm/yyyy");
            s.dateSeparator = QStringLiteral(".");
            s.twentyFourHour = true;
            s.hourLeadingZero = true;
            regional::setSettings(s);
        }
        m_now = QDateTime(QDate(2026, 12, 21), QTime(13, 5, 7));
        m_page->Timer1Timer();
        QCOMPARE(m_page->lblTimerDate()->text(), date);
        QCOMPARE(m_page->lblTimerTime()->text(), time);
    }

    void speed_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("interval");
        QTest::newRow("slow") << 1 << "Slow" << 1000;
        QTest::newRow("medium") << 2 << "Medium" << 500;
        QTest::newRow("fast") << 3 << "Fast" << 1;
    }
    void speed()
    {
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(int, interval);
        // 77 belongs to no speed, and the caption is cleared as well, so a change that does not
        // reach the sleeper or the label cannot pass on old values.
        m_sleeper->SetInterval(77);
        m_page->lblStampingSpeed()->setText(QString());
        // Away and back, so every position is a change.
        m_page->ScrollBar1()->setValue(position == 1 ? 3 : 1);
        // A scroll bar reports a change only when its value really differs. It starts at 2, so the
        // medium row goes 2, 1, 2; setting 2 straight away would trigger nothing.
        m_page->ScrollBar1()->setValue(position);
        QCOMPARE(m_page->lblStampingSpeed()->text(), caption);
        QCOMPARE(m_sleeper->Interval(), interval);
    }

    void speedKeys_data()
    {
        QTest::addColumn<int>("key"); // 0: a click on the right arrow button
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("Right toward Fast") << int(Qt::Key_Right) << 2 << 3;
        QTest::newRow("Down toward Fast") << int(Qt::Key_Down) << 1 << 2;
        QTest::newRow("Left toward Slow") << int(Qt::Key_Left) << 2 << 1;
        QTest::newRow("Up toward Slow") << int(Qt::Key_Up) << 3 << 2;
        QTest::newRow("Right at Fast stays") << int(Qt::Key_Right) << 3 << 3;
        QTest::newRow("right arrow button toward Fast") << 0 << 2 << 3;
    }
    void speedKeys()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        showActive();
        QScrollBar* bar = m_page->ScrollBar1();
        // For the row that starts at 3 and stays there, this line produces the caption "Fast"; the
        // key press then changes nothing.
        bar->setValue(from);
        bar->setFocus(Qt::TabFocusReason);
        if (key != 0) {
            QTest::keyClick(bar, Qt::Key(key));
        } else {
            // The style option is filled by hand because the scroll bar's own method for it is
            // protected. The style needs the range, position and orientation to say where the
            // arrow button lies.
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = bar->orientation();
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = option.sliderValue = bar->value();
            option.singleStep = bar->singleStep();
            option.pageStep = bar->pageStep();
            const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                             QStyle::SC_ScrollBarAddLine, bar);
            QTest::mouseClick(bar, Qt::LeftButton, {}, arrow.center());
        }
        QCOMPARE(bar->value(), to);
        // Positions start at 1 and list indexes at 0, so position 3 reads entry 2, "Fast".
        QCOMPARE(m_page->lblStampingSpeed()->text(),
                 QStringList({"Slow", "Medium", "Fast"}).at(to - 1));
    }

    // The three captions differ in width. The test makes sure that a change of caption does not
    // push the neighbouring widgets around.
    void speedCaptionKeepsTheColumn()
    {
        // The page as large as the notebook shows it.
        m_page->setFixedSize(360, 227);
        showActive();
        QScrollBar* bar = m_page->ScrollBar1();
        const QList<QWidget*> watched = {m_page->btnStampSelect(), m_page->btnStampDeSelect(), bar,
                                         m_page->FileListBox1()};
        // Layout changes are normally posted and done later. Delivering the requests here makes
        // the rectangles final before they are read, and mapping them to the page makes widgets
        // from different containers comparable.
        const auto place = [&] {
            // Each nested layout asks again in turn.
            for (int i = 0; i < 4; ++i)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QList<QRect> out;
            for (QWidget* w : watched)
                out << QRect(w->mapTo(m_page.get(), QPoint(0, 0)), w->size());
            return out;
        };
        const QList<QRect> medium = place();
        // The bar stands at 2 when the reference is taken. The order 1, 3, 2 makes each step a
        // real change and ends with the way back to the starting caption.
        for (int position : {1, 3, 2}) {
            bar->setValue(position);
            QCOMPARE(place(), medium);
        }
    }

    void emptyOrNothingSelected_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<QString>("box");
        QTest::newRow("empty list") << QList<QByteArray>() << "Warning: Files not found.";
        QTest::newRow("nothing selected")
            << QList<QByteArray>{"a.txt", "b.txt"} << "Warning: Files not selected.";
    }
    void emptyOrNothingSelected()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(QString, box);
        const QList<QByteArray> paths = makeFiles(names, {});
        // A marker: refusing to start leaves the gauge as it was, with progress 40 and maximum
        // 100. A walk that does start ends with both at 0, so these values also show that none
        // began.
        m_page->ggeGauge1()->setProgress(40);
        m_messages->answer(msg::Answer::Ok);
        click();
        QCOMPARE(m_messages->take(), (QStringList{"beep", box}));
        QCOMPARE(m_label7->text(), QStringLiteral("Last file stamping attempt failed ~"));
        QCOMPARE(m_page->ggeGauge1()->MaxValue(), 100);
        QCOMPARE(m_page->ggeGauge1()->Progress(), 40);
        QCOMPARE(m_table->RecordCount(), 0);
        for (const QByteArray& p : paths)
            QCOMPARE(mtimeOf(p), kOld.toSecsSinceEpoch());
    }

    // A success shows how many files have been stamped so far, a failure the file's position in
    // the list, and both are followed by the number of selected files. Each failure beeps once,
    // and a summary of NONE beeps once more.
    void walk_data()
    {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<IntList>("selected");
        QTest::addColumn<IntList>("readOnly");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("messages");
        const QString g = QStringLiteral("Gathering File Information ~");
        QTest::newRow("all stamped")
            << QList<QByteArray>{"a.txt", "b.txt", "c.txt"} << IntList{0, 1, 2} << IntList{}
            << QStringList{g, "1 OF 3; successfully stamped: A.TXT ~",
                           "2 OF 3; successfully stamped: B.TXT ~",
                           "3 OF 3; successfully stamped: C.TXT ~",
                           "Files successfully stamped: 3 OF 3 ~"}
            << QStringList{};
        // A fails at position 1, then B is the first success and C the second, so "1 OF 3" appears
        // twice and the summary counts 2. The one beep belongs to A.
        QTest::newRow("first fails")
            << QList<QByteArray>{"a.txt", "b.txt", "c.txt"} << IntList{0, 1, 2} << IntList{0}
            << QStringList{g, "1 OF 3; Unable to open: A.TXT ~",
                           "1 OF 3; successfully stamped: B.TXT ~",
                           "2 OF 3; successfully stamped: C.TXT ~",
                           "Files successfully stamped: 2 OF 3 ~"}
            << QStringList{"beep"};
        // Entries 1 and 4 are list positions 2 and 5, while only two files are selected, hence "5
        // OF 2". Two failures and the NONE summary make three beeps.
        QTest::newRow("failures show list positions")
            << QList<QByteArray>{"a", "b", "c", "d", "e"} << IntList{1, 4} << IntList{1, 4}
            << QStringList{g, "2 OF 2; Unable to open: B ~", "5 OF 2; Unable to open: E ~",
                           "Files successfully stamped: NONE ~"}
            << QStringList{"beep", "beep", "beep"};
        QTest::newRow("one entry") << QList<QByteArray>{"only.txt"} << IntList{0} << IntList{}
                                   << QStringList{g, "1 OF 1; successfully stamped: ONLY.TXT ~",
                                                  "Files successfully stamped: 1 OF 1 ~"}
                                   << QStringList{};
        // The two-byte letter keeps its lower case while the ASCII letters around it change. The
        // list has two rows, but the total counts only the selected one.
        QTest::newRow("unselected skipped, ASCII upper-cased")
            << QList<QByteArray>{"Mixed \xc3\xa4.txt", "skip.txt"} << IntList{0} << IntList{}
            << QStringList{g,
                           QString::fromUtf8("1 OF 1; successfully stamped: MIXED \xc3\xa4.TXT ~"),
                           "Files successfully stamped: 1 OF 1 ~"}
            << QStringList{};
    }
    void walk()
    {
        QFETCH(QList<QByteArray>, names);
        QFETCH(IntList, selected);
        QFETCH(IntList, readOnly);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, messages);
        const QList<QByteArray> paths = makeFiles(names, selected, readOnly);
        typeStampTexts();
        QDir::setCurrent(QFile::decodeName(m_env->dbDir.path())); // files go by their full paths
        StatusRecorder recorder(m_label7);
        // No gauge maximum is negative, so the comparison fails if the walk never showed a
        // progress text.
        qint32 maxDuringWalk = -1;
        recorder.onText = [&](const QString& text) {
            // Progress texts begin with a number, the gathering and summary texts with a letter,
            // so the maximum is read only while files are being handled.
            if (text.at(0).isDigit())
                maxDuringWalk = m_page->ggeGauge1()->MaxValue();
        };
        click();
        recorder.sample();

        QCOMPARE(recorder.texts(), texts);
        QCOMPARE(m_messages->take(), messages);
        // The gauge runs over the indexes of the whole list, selected or not: five names with two
        // selected give 4, a single name gives 0.
        QCOMPARE(maxDuringWalk, qint32(names.size() - 1));
        QCOMPARE(m_page->ggeGauge1()->MaxValue(), 0);
        QCOMPARE(m_page->ggeGauge1()->Progress(), 0);
        QList<QByteArray> failed;
        for (int i = 0; i < paths.size(); ++i) {
            const bool stamped = selected.contains(i) && !readOnly.contains(i);
            // A file has the new time only if it was selected and writable; the read-only and the
            // skipped ones must keep kOld.
            QCOMPARE(mtimeOf(paths[i]), (stamped ? kStamp : kOld).toSecsSinceEpoch());
            if (selected.contains(i) && readOnly.contains(i))
                failed << paths[i];
        }
        QCOMPARE(loggedPaths(), failed);
        // Logging a failure must not leave the table with an unfinished row.
        QCOMPARE(m_table->State(), DataSetState::Browse);
        // A walk that runs to its end keeps the selection, unlike a cancelled one, which reads the
        // list again.
        for (int i : selected)
            QVERIFY(list()->selected(i));
    }

    void failureRow_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("date");
        // The three rows fail for different reasons but look alike on the status line: the file
        // cannot be opened for writing, or the date lies just outside the years 1980 to 2099.
        QTest::newRow("read-only file") << true << "12/21/2026";
        // The file keeps its real time rather than taking 1980-01-01.
        QTest::newRow("year before 1980") << false << "12/31/1979";
        QTest::newRow("year after 2099") << false << "1/1/2100";
    }
    void failureRow()
    {
        // Mode 0444 stops only an ordinary user; root can open such a file for writing, and the
        // read-only row would then see a stamped file.
        RUN_UNPRIVILEGED();
        QFETCH(bool, readOnly);
        QFETCH(QString, date);
        const QByteArray path = makeFiles({"f.txt"}, {0}, readOnly ? IntList{0} : IntList{})[0];
        typeStampTexts();
        // Replaces only the date; the time stays the valid one from typeStampTexts(), so the year
        // alone causes the failure.
        m_page->mskInputDate()->setText(date);
        StatusRecorder recorder(m_label7);
        click();
        recorder.sample();
        QCOMPARE(recorder.texts(),
                 (QStringList{"Gathering File Information ~", "1 OF 1; Unable to open: F.TXT ~",
                              "Files successfully stamped: NONE ~"}));
        // One beep for the failed file and one for the summary, which counts no success.
        QCOMPARE(m_messages->take(), (QStringList{"beep", "beep"}));
        QCOMPARE(mtimeOf(path), kOld.toSecsSinceEpoch());
        // Fields are read from the current row, so the cursor is put on the only one first.
        m_table->First();
        QCOMPARE(m_table->RecordCount(), 1);
        QCOMPARE(m_table->fieldAsBytes(QStringLiteral("File Name")), path);
        QVERIFY(m_table->fieldAsBoolean(QStringLiteral("Date Time Error")));
        QVERIFY(!m_table->fieldAsBoolean(QStringLiteral("Attribute Error")));
        // Tells the cases apart in the log: the flag follows the file's own mode, so it is clear
        // when the date was the cause.
        QCOMPARE(m_table->fieldAsBoolean(QStringLiteral("FTReadOnly")), readOnly);
    }

    void failureNotLogged_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::addColumn<QStringList>("tail");
        QTest::addColumn<QString>("summary");
        QTest::newRow("OK goes on")
            << true << QStringList{} << "Files successfully stamped: 1 OF 2 ~";
        // The extra beep comes from the NONE summary. After OK, b.txt is still stamped, so the
        // summary counts one success and stays silent.
        QTest::newRow("Cancel stops")
            << false << QStringList{"beep"} << "Files successfully stamped: NONE ~";
    }
    void failureNotLogged()
    {
        QFETCH(bool, goOn);
        QFETCH(QStringList, tail);
        QFETCH(QString, summary);
        const QList<QByteArray> paths = makeFiles({"a.txt", "b.txt"}, {0, 1});
        // The list still has the entry, so the walk tries a file that no longer exists. Stamping
        // it fails and so does logging it, which leads to the question.
        QVERIFY(::unlink(paths[0].constData()) == 0); // gone after the list was read
        typeStampTexts();
        m_messages->answer(goOn ? msg::Answer::Ok : msg::Answer::Cancel);
        click();
        // Only the file name is upper-cased in the question; the directory keeps its spelling.
        const QString question =
            QStringLiteral("Warning?: Failed to update Error Log\rtable.\r\rFile: ") +
            QFile::decodeName(m_dir->path()) + QStringLiteral("/A.TXT.\r\rContinue?");
        // The first beep reports the failed file, the second comes with the question.
        QCOMPARE(m_messages->take(), QStringList({"beep", "beep", question}) + tail);
        QCOMPARE(m_label7->text(), summary);
        QCOMPARE(mtimeOf(paths[1]), (goOn ? kStamp : kOld).toSecsSinceEpoch());
        QCOMPARE(m_table->RecordCount(), 0);
        QCOMPARE(m_page->ggeGauge1()->MaxValue(), 0);
    }

    void textsReadForEveryFile()
    {
        const QList<QByteArray> paths = makeFiles({"a.txt", "b.txt"}, {0, 1});
        typeStampTexts();
        StatusRecorder recorder(m_label7);
        // Changes the time between two files. The first keeps 1:05:07 PM and the second gets 9:00
        // AM, so the walk cannot be using values parsed once at its start. The new text has no
        // seconds, which count as 0.
        recorder.onText = [this](const QString& text) {
            if (text.startsWith(QLatin1String("1 OF 2")))
                m_page->mskInputTime()->setText(QStringLiteral("9:00 AM"));
        };
        click();
        QCOMPARE(mtimeOf(paths[0]), kStamp.toSecsSinceEpoch());
        QCOMPARE(mtimeOf(paths[1]), QDateTime(QDate(2026, 12, 21), QTime(9, 0)).toSecsSinceEpoch());
    }

    void listShortenedDuringWalk()
    {
        // A re-read during a pause leaves fewer entries: the next read beyond
        // the end ends the walk as an unexpected error, after the finally steps.
        const QList<QByteArray> paths = makeFiles({"a.txt", "b.txt", "c.txt"}, {0, 1, 2});
        typeStampTexts();
        QStringList errors;
        // The exception leaves the click handler and arrives here instead of in the test. An error
        // of another type is recorded with its own text, so a failing comparison shows what was
        // thrown.
        dispatch::setExceptionHandler([&](const std::exception& e) {
            errors << QString::fromLatin1(dynamic_cast<const ListIndexError*>(&e) ? "list index"
                                                                                  : e.what());
        });
        StatusRecorder recorder(m_label7);
        recorder.onText = [&](const QString& text) {
            if (!text.startsWith(QLatin1String("1 OF 3")))
                return;
            ::unlink(paths[1].constData());
            ::unlink(paths[2].constData());
            // Only a.txt remains, so row 0 is the last valid one and the walk's next step, row 1,
            // is out of range.
            list()->Update();
        };
        click();
        QCOMPARE(errors, QStringList{"list index"});
        // The last progress text stays because the walk ends before its summary, while the gauge
        // is still put back to 0.
        QCOMPARE(m_label7->text(), QStringLiteral("1 OF 3; successfully stamped: A.TXT ~"));
        QCOMPARE(m_page->ggeGauge1()->MaxValue(), 0);
        QCOMPARE(m_page->ggeGauge1()->Progress(), 0);
    }

    void pendingRowAtTheEnd_data()
    {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("rows");
        QTest::newRow("posted") << true << 1;
        QTest::newRow("post fails: cancelled") << false << 0;
    }
    void pendingRowAtTheEnd()
    {
        // A row left pending while the walk let events through is posted at
        // its end, or dropped when it cannot be posted.
        QFETCH(bool, complete);
        QFETCH(int, rows);
        makeFiles({"a.txt", "b.txt"}, {0, 1});
        typeStampTexts();
        StatusRecorder recorder(m_label7);
        recorder.onText = [&](const QString& text) {
            if (!text.startsWith(QLatin1String("1 OF 2")))
                return;
            // Opens a new row in the middle of the walk and leaves it unposted. Without a file
            // name, date and time it cannot be posted, which is what the second row of data relies
            // on.
            m_table->Insert();
            if (complete) {
                m_table->setFieldAsBytes(QStringLiteral("File Name"), "/pending");
                m_table->setFieldAsDate(QStringLiteral("Date"), QDate(2026, 12, 21));
                m_table->setFieldAsTime(QStringLiteral("Time"), QTime(9, 0));
            }
        };
        click();
        // Neither outcome is reported to the user: the row is dropped as silently as it is posted.
        QCOMPARE(m_messages->take(), QStringList());
        QCOMPARE(m_table->State(), DataSetState::Browse);
        QCOMPARE(m_table->RecordCount(), rows);
    }

    void listMovedDuringWalk()
    {
        // A file is stamped by the directory the list shows when its entry is
        // reached, never by the one it showed when the walk began.
        const QList<QByteArray> first = makeFiles({"a.txt", "b.txt"}, {0, 1});
        // Has files of the same names, so both directories offer an entry for each row and only
        // the modification times tell which one was used.
        TestDir other;
        TestDir::File f;
        f.mtime = kOld;
        const QByteArray otherA = other.create("a.txt", f);
        const QByteArray otherB = other.create("b.txt", f);
        typeStampTexts();
        StatusRecorder recorder(m_label7);
        recorder.onText = [&](const QString& text) {
            if (!text.startsWith(QLatin1String("1 OF 2")))
                return;
            list()->setDirectory(other.path());
            // The switch brings a fresh listing, so the entry still to come has to be selected
            // again. Row 0 is left alone because the walk is already past it.
            list()->setSelected(1, true);
        };
        click();
        QCOMPARE(m_messages->take(), QStringList());
        // The count spans both directories: a.txt of the first and b.txt of the second.
        QCOMPARE(m_label7->text(), QStringLiteral("Files successfully stamped: 2 OF 2 ~"));
        QCOMPARE(mtimeOf(first[0]), kStamp.toSecsSinceEpoch());
        QCOMPARE(mtimeOf(first[1]), kOld.toSecsSinceEpoch());
        QCOMPARE(mtimeOf(otherA), kOld.toSecsSinceEpoch());
        QCOMPARE(mtimeOf(otherB), kStamp.toSecsSinceEpoch());
    }

    void cancelBeforeWalk()
    {
        const QList<QByteArray> paths = makeFiles({"a.txt", "b.txt"}, {0, 1});
        typeStampTexts();
        m_page->btnStampCancel()->click();
        // With no walk running, the request just stays set. The next click on Stamp meets it
        // before the first file, stops there and clears it, so it cannot cancel a later walk as
        // well.
        QCOMPARE(m_env->state.CancelRequested, quint8(1));
        click();
        QCOMPARE(m_env->state.CancelRequested, quint8(0));
        QCOMPARE(m_messages->take(), QStringList());
        // A cancelled walk writes no summary; the last text it set remains.
        QCOMPARE(m_label7->text(), QStringLiteral("Gathering File Information ~"));
        for (const QByteArray& p : paths)
            QCOMPARE(mtimeOf(p), kOld.toSecsSinceEpoch());
        QVERIFY(!list()->selected(0) && !list()->selected(1)); // re-read
        QCOMPARE(m_page->ggeGauge1()->MaxValue(), 0);
        QCOMPARE(m_page->ggeGauge1()->Progress(), 0);
    }

    void cancelDuringPause()
    {
        const QList<QByteArray> paths = makeFiles({"a.txt", "b.txt", "c.txt"}, {0, 1, 2});
        typeStampTexts();
        StatusRecorder recorder(m_label7);
        recorder.onText = [this](const QString& text) {
            // Cancel is pressed from within the running walk, as a user would during a pause. The
            // file already stamped keeps its new time, and the rest are not reached.
            if (text.startsWith(QLatin1String("1 OF 3")))
                m_page->btnStampCancel()->click();
        };
        click();
        QCOMPARE(m_label7->text(), QStringLiteral("1 OF 3; successfully stamped: A.TXT ~"));
        QCOMPARE(m_messages->take(), QStringList());
        QCOMPARE(m_env->state.CancelRequested, quint8(0));
        QCOMPARE(mtimeOf(paths[0]), kStamp.toSecsSinceEpoch());
        QCOMPARE(mtimeOf(paths[1]), kOld.toSecsSinceEpoch());
        QCOMPARE(mtimeOf(paths[2]), kOld.toSecsSinceEpoch());
        QVERIFY(!list()->selected(1));
        QCOMPARE(m_page->ggeGauge1()->MaxValue(), 0);
    }

    void escapeClicksCancel()
    {
        // Esc clicks Cancel while the page is in front, not while it is hidden.
        QTabWidget notebook;
        // The notebook becomes the page's parent and deletes it at the end of this function, so
        // the smart pointer has to give it up. From here on m_page is empty and the helpers that
        // go through it, such as list() and click(), must not be used.
        auto* page = m_page.release();
        notebook.addTab(page, QStringLiteral("&Stamp"));
        auto* other = new QLineEdit;
        notebook.addTab(other, QStringLiteral("&Other"));
        notebook.show();
        QApplication::setActiveWindow(&notebook);
        QVERIFY(QTest::qWaitForWindowActive(&notebook));
        page->mskInputDate()->setFocus();
        QTest::keyClick(page->mskInputDate(), Qt::Key_Escape);
        QCOMPARE(m_env->state.CancelRequested, quint8(1));
        // Put back by hand, as no walk follows to clear it; otherwise the second check would see
        // the first key press.
        m_env->state.CancelRequested = 0;
        notebook.setCurrentIndex(1);
        other->setFocus();
        QTest::keyClick(other, Qt::Key_Escape);
        QCOMPARE(m_env->state.CancelRequested, quint8(0));
        // Empties the record without judging it, so that nothing from the key presses is left for
        // the check in cleanup().
        m_messages->take();
    }

    // Held is the text right after typing, with letters already in upper case; after is the text
    // once the field has been left. A rejected text is replaced by the current date or time, an
    // accepted one stays as typed.
    void exitChecks_data()
    {
        QTest::addColumn<bool>("timeField");
        QTest::addColumn<bool>("clock24");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("after");
        const QString format =
            QStringLiteral("Warning: Please enter Time\ras follows:\r\r\"HH:MM:SS [AM|PM]\".");
        QTest::newRow("date good") << false << false << "12/21/2026"
                                   << "12/21/2026" << QStringList{} << "12/21/2026";
        QTest::newRow("date two numbers") << false << false << "3/4"
                                          << "3/4" << QStringList{} << "3/4";
        // The exit check asks only whether the date exists. A year the stamp cannot take passes
        // here and fails later, when the file is stamped.
        QTest::newRow("date the stamp cannot hold") << false << false << "1/1/1979"
                                                    << "1/1/1979" << QStringList{} << "1/1/1979";
        QTest::newRow("date bad") << false << false << "2/30/2026"
                                  << "2/30/2026" << QStringList{"beep", "Warning: Invalid Date."}
                                  << "12/21/26";
        QTest::newRow("date letters held upper")
            << false << false << "abc"
            << "ABC" << QStringList{"beep", "Warning: Invalid Date."} << "12/21/26";
        QTest::newRow("time PM") << true << false << "1:05 PM"
                                 << "1:05 PM" << QStringList{} << "1:05 PM";
        QTest::newRow("time pm held upper") << true << false << "1:05 pm"
                                            << "1:05 PM" << QStringList{} << "1:05 PM";
        QTest::newRow("time 13 PM")
            << true << false << "13:00 PM"
            << "13:00 PM" << QStringList{"beep", "Warning: Invalid Time."} << "10:00:00 AM";
        // A time that would be valid on a 24-hour clock gets the format hint rather than "Invalid
        // Time.", because under a 12-hour clock the designator is required.
        QTest::newRow("time without designator")
            << true << false << "13:05:07"
            << "13:05:07" << QStringList{"beep", format} << "10:00:00 AM";
        // Under a 24-hour clock the field's own texts carry no designator.
        QTest::newRow("24-hour clock: own text") << true << true << "22:38:02"
                                                 << "22:38:02" << QStringList{} << "22:38:02";
        QTest::newRow("24-hour clock: AM still passes") << true << true << "1:05 am"
                                                        << "1:05 AM" << QStringList{} << "1:05 AM";
        QTest::newRow("24-hour clock: bad time")
            << true << true << "25:00"
            << "25:00" << QStringList{"beep", "Warning: Invalid Time."} << "10:00:00";
    }
    void exitChecks()
    {
        QFETCH(bool, timeField);
        QFETCH(bool, clock24);
        QFETCH(QString, typed);
        QFETCH(QString, held);
        QFETCH(QStringList, messages);
        QFETCH(QString, after);
        if (clock24) {
            regional::Settings settings;
            settings.twentyFourHour = true;
            regional::setSettings(settings);
        }
        showActive();
        QLineEdit* field = timeField ? m_page->mskInputTime() : m_page->mskInputDate();
        field->setFocus();
        // Without the focus there would be no exit, and the rows that expect no message would pass
        // for the wrong reason.
        QVERIFY(field->hasFocus());
        field->clear();
        // Real key events, so that the field's handling of typed letters takes part.
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), held);
        // In these rows each beep comes with one message box, so the beeps give the number of
        // answers to script.
        for (int i = 0; i < messages.count(QStringLiteral("beep")); ++i)
            m_messages->answer(msg::Answer::Ok);
        // A rejected text is replaced from the clock when the field is left, so the clock is set
        // back right before that.
        m_now = QDateTime(QDate(2026, 12, 21), QTime(10, 0, 0));
        m_page->btnStampHelp()->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_messages->take(), messages);
        QCOMPARE(field->text(), after);
    }

    void enterMovesFocus()
    {
        showActive();
        QLineEdit* date = m_page->mskInputDate();
        date->setFocus();
        date->setText(QStringLiteral("2/30/2026"));
        m_messages->answer(msg::Answer::Ok);
        // Enter counts as leaving the field: the check runs and restores the date, but a failed
        // check does not hold the focus back.
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(m_page->mskInputTime()->hasFocus());
        QCOMPARE(m_messages->take(), (QStringList{"beep", "Warning: Invalid Date."}));
        QCOMPARE(date->text(), QStringLiteral("12/21/26"));
        // Key_Enter is the key on the number pad, Key_Return the main one; both must move on. The
        // time field still holds its initial text, so its check stays silent.
        QTest::keyClick(m_page->mskInputTime(), Qt::Key_Enter);
        QVERIFY(m_page->btnStampSelect()->hasFocus());
        QCOMPARE(m_messages->take(), QStringList());
    }

    void menuBarKeyboardModeIsNoExit()
    {
        // Alt alone hands the focus to the menu bar; the field is not left.
        showActive();
        QLineEdit* date = m_page->mskInputDate();
        date->setFocus();
        date->setText(QStringLiteral("bad"));
        // The button merely takes the focus; the reason is what makes this look like a switch to
        // the menu bar.
        m_page->btnStampHelp()->setFocus(Qt::MenuBarFocusReason);
        QCOMPARE(m_messages->take(), QStringList());
        date->setFocus();
        m_messages->answer(msg::Answer::Ok);
        // The same text and the same target with an ordinary reason do raise the warning, so the
        // silence before was due to the reason alone.
        m_page->btnStampHelp()->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_messages->take(), (QStringList{"beep", "Warning: Invalid Date."}));
    }

    void checkBoxStealsNoFocus()
    {
        // The box of one check takes the focus from the field the user went
        // to; that is no exit from it, so no second check (and box) follows.
        showActive();
        QLineEdit* time = m_page->mskInputTime();
        // Set while the field has no focus, so it is not checked now. Any check of this field
        // later on would produce a second message.
        time->setText(QStringLiteral("13:05")); // would fail its own check
        m_page->mskInputDate()->setFocus();
        m_page->mskInputDate()->setText(QStringLiteral("bad"));
        QWidget box;
        // The callback runs while the scripted box is open and plays the part of a real one:
        // another window becomes active, then the page gets its place back. Its QVERIFY lines
        // return only from the callback.
        m_messages->answerAfter(msg::Answer::Ok, [&] {
            box.show();
            QApplication::setActiveWindow(&box);
            QVERIFY(QTest::qWaitForWindowActive(&box));
            box.hide();
            QApplication::setActiveWindow(m_page.get());
            QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        });
        time->setFocus(Qt::TabFocusReason);
        QCOMPARE(m_messages->take(), (QStringList{"beep", "Warning: Invalid Date."}));
        QVERIFY(time->hasFocus());
        // The text is still the invalid one, which shows that the field was neither checked nor
        // refilled.
        QCOMPARE(time->text(), QStringLiteral("13:05"));

        // Nor is another window taking the focus.
        box.show();
        QApplication::setActiveWindow(&box);
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QCOMPARE(m_messages->take(), QStringList());
        QCOMPARE(time->text(), QStringLiteral("13:05"));
    }
};

// Supplies main() with a QApplication and runs the private slots as tests. The moc file is
// included below because the class with Q_OBJECT is defined in this source file, not in a header.
QTEST_MAIN(TestStampPage)
#include "tst_stamppage.moc"
