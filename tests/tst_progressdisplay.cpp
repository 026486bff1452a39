// The status line and the gauges as the user sees them in the main window: the
// window paints them at most once a frame, so what a run leaves behind must
// still reach the screen when it ends; and a new status text never lays the
// window out again.

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "cleanstate.h"
#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "eventcounter.h"
#include "gui/app/zelto_c1.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/attributespage.h"
#include "gui/pages/stamppage.h"
#include "scriptedmessages.h"
#include "testdir.h"

namespace {

/// Whether the window's painted pixels under widget are what the widget
/// shows now (its own rendering of its present state).
bool onScreen(QWidget* widget)
{
    QWindow* window = widget->window()->windowHandle();
    if (!window)
        return false;
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    const QImage shown =
        window->screen()
            ->grabWindow(window->winId(), at.x(), at.y(), widget->width(), widget->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return !own.isNull() && own == shown;
}

} // namespace

class TestProgressDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void runEndsWithItsLastTextAndValueOnScreen_data();
    void runEndsWithItsLastTextAndValueOnScreen();

private:
    ScriptedMessages m_messages;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCwd;
    std::unique_ptr<TZelto_F1> m_window;
};

void TestProgressDisplay::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path() + QStringLiteral("/config")));
}

void TestProgressDisplay::cleanup()
{
    m_window.reset();
    verifyCleanState(m_messages);
    msg::resetTerminating();
    dispatch::setExceptionHandler({});
    QDir::setCurrent(m_oldCwd);
    m_dir.reset();
}

void TestProgressDisplay::runEndsWithItsLastTextAndValueOnScreen_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("status");
    QTest::newRow("stamping") << int(pgStamp) << QStringLiteral("btnStampStamp")
                              << QStringLiteral("Files successfully stamped: 60 OF 60 ~");
    QTest::newRow("setting attributes") << int(pgAttributes) << QStringLiteral("btnAttributesSet")
                                        << QStringLiteral("Files successfully set: 60 OF 60 ~");
    // Select all moves the gauge alone.
    QTest::newRow("select all") << int(pgStamp) << QStringLiteral("btnStampSelect")
                                << QStringLiteral("System Messages");
}

void TestProgressDisplay::runEndsWithItsLastTextAndValueOnScreen()
{
    QFETCH(int, page);
    QFETCH(QString, button);
    QFETCH(QString, status);

    m_window = std::make_unique<TZelto_F1>();
    m_messages.answer(msg::Answer::Ok); // the new error log's notice
    dispatch::run([this] { m_window->FormActivate(); });
    m_messages.take();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->state().TabbedNotebook1->setCurrentIndex(page);
    m_window->stampPage()->ScrollBar1()->setValue(3); // Fast

    FileListBox* list = page == pgStamp ? m_window->stampPage()->FileListBox1()
                                        : m_window->attributesPage()->FileListBox2();
    Gauge* gauge = page == pgStamp ? m_window->stampPage()->ggeGauge1()
                                   : m_window->attributesPage()->ggeGauge3();
    TestDir files;
    for (int i = 0; i < 60; ++i)
        files.create("file" + QByteArray::number(i));
    list->setDirectory(files.path());
    for (qint32 i = 0; i < list->count(); ++i)
        list->setSelected(i, true);
    QLabel* label7 = m_window->state().Label7;
    QTRY_VERIFY(onScreen(label7) && onScreen(gauge));

    EventCounter layouts(qApp, QEvent::LayoutRequest);
    // The set-up's own layouts (some of them after a timer) are done once
    // the window has been calm for a while.
    int calmChecks = 0;
    QVERIFY(QTest::qWaitFor([&] {
        calmChecks = layouts.count == 0 ? calmChecks + 1 : 0;
        layouts.count = 0;
        return calmChecks >= 5;
    }));
    layouts.count = 0;
    auto* start = m_window->findChild<QAbstractButton*>(button);
    QVERIFY(start);
    start->click();
    const int layoutsInRun = layouts.count;

    QCOMPARE(label7->text(), status);
    QCOMPARE(gauge->Progress(), 0);
    QCOMPARE(gauge->percent(), 0);
    QCOMPARE(layoutsInRun, 0);
    // Held back to the end of a frame at most, never lost.
    QTRY_VERIFY(onScreen(label7));
    QTRY_VERIFY(onScreen(gauge));
}

QTEST_MAIN(TestProgressDisplay)
#include "tst_progressdisplay.moc"
