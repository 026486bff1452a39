// The message seam, the handler dispatch and the pause component.

#include <stdexcept>
#include <thread>

#include <time.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include "cleanstate.h"
#include "core/fileops/sleeper.h"
#include "core/platform/dispatch.h"
#include "core/platform/errors.h"
#include "core/platform/eventwait.h"
#include "core/platform/messages.h"
#include "scriptedmessages.h"

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void boxesShowLineBreaks();
    void terminatingEndsOpenAndNewBoxes();
    void dispatchDropsSilentAbortAndRoutesOthers();

    void intervalRange_data();
    void intervalRange();
    void pauseLasts_data();
    void pauseLasts();
    void defaultIntervalIsOneSecond();
    void eventsHandledDuringPause();
    void nestedPauseEndsBoth();
    void intervalChangeRestartsPause();
    void quitRequestDoesNotEndPause();
    void pauseWithoutATimerFails();
    void eventWaitSleepsAlsoWhenTerminating();

private:
    ScriptedMessages m_messages;
};

void TestPlatform::cleanup()
{
    verifyCleanState(m_messages);
    msg::resetTerminating();
    dispatch::setExceptionHandler({});
}

void TestPlatform::boxesShowLineBreaks()
{
    QCOMPARE(msg::displayText(QStringLiteral("Files not found\rfor selection.")),
             QStringLiteral("Files not found\nfor selection."));
    m_messages.answer(msg::Answer::Ok);
    QCOMPARE(
        msg::box(msg::Kind::Confirmation, QStringLiteral("Exit ORVANTA?"), msg::Buttons::OkCancel),
        msg::Answer::Ok);
    msg::beep();
    QCOMPARE(m_messages.take(),
             QStringList({QStringLiteral("Confirmation?: Exit ORVANTA?"), QStringLiteral("beep")}));
}

void TestPlatform::terminatingEndsOpenAndNewBoxes()
{
    // A box open when the quit request is taken ends with Cancel, whatever
    // its own answer would have been; later boxes end at once.
    msg::requestQuit();
    QVERIFY(!msg::isTerminating()); // not before the event loop takes it
    m_messages.answerAfter(msg::Answer::Ok, [] { QCoreApplication::processEvents(); });
    QCOMPARE(msg::box(msg::Kind::Warning, QStringLiteral("first"), msg::Buttons::OkCancel),
             msg::Answer::Cancel);
    QVERIFY(msg::isTerminating());
    QCOMPARE(msg::box(msg::Kind::Error, QStringLiteral("second")), msg::Answer::Cancel);
    QCOMPARE(m_messages.take(), QStringList({QStringLiteral("Warning?: first"),
                                             QStringLiteral("ended Error: second")}));
}

void TestPlatform::dispatchDropsSilentAbortAndRoutesOthers()
{
    QStringList seen;
    dispatch::setExceptionHandler(
        [&](const std::exception& e) { seen << QString::fromUtf8(e.what()); });

    bool after = false;
    dispatch::run([&] {
        msg::silentAbort();
        after = true;
    });
    QVERIFY(!after);
    dispatch::run([] { throw RangeError(); });
    dispatch::run([] { throw std::runtime_error("plain"); });
    dispatch::run([] { throw 42; }); // not an exception object: dropped quietly
    QCOMPARE(seen, QStringList({QStringLiteral("Range check error"), QStringLiteral("plain")}));
    QVERIFY(m_messages.take().isEmpty());

    // Before a handler is installed the error shows in an error box.
    dispatch::setExceptionHandler({});
    m_messages.answer(msg::Answer::Ok);
    dispatch::run([] { throw ListIndexError(7); });
    QCOMPARE(m_messages.take(), QStringList(QStringLiteral("Error: List index out of bounds (7)")));
}

void TestPlatform::intervalRange_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("zero") << 0 << true;
    QTest::newRow("one") << 1 << true;
    QTest::newRow("largest") << 65535 << true;
    QTest::newRow("one too many") << 65536 << false;
    QTest::newRow("negative") << -1 << false;
}

void TestPlatform::intervalRange()
{
    QFETCH(int, value);
    QFETCH(bool, accepted);
    TSleeper sleeper;
    sleeper.SetInterval(125);
    bool raised = false;
    try {
        sleeper.SetInterval(value);
    } catch (const RangeError&) {
        raised = true;
    }
    QCOMPARE(raised, !accepted);
    QCOMPARE(sleeper.Interval(), accepted ? value : 125);
}

void TestPlatform::pauseWithoutATimerFails()
{
    // A thread without an event loop cannot run the pause's timer: the
    // pause says so instead of waiting for ever.
    bool failed = false;
    std::thread worker([&] {
        TSleeper sleeper;
        sleeper.SetInterval(1);
        try {
            sleeper.Pause();
        } catch (const Error&) {
            failed = true;
        }
    });
    worker.join();
    QVERIFY(failed);
}

void TestPlatform::pauseLasts_data()
{
    QTest::addColumn<int>("interval");
    QTest::newRow("1 ms") << 1;
    QTest::newRow("125 ms") << 125;
    QTest::newRow("500 ms") << 500;
}

void TestPlatform::pauseLasts()
{
    QFETCH(int, interval);
    TSleeper sleeper;
    sleeper.SetInterval(interval);
    QElapsedTimer clock;
    clock.start();
    sleeper.Pause();
    // Never shorter than asked; the upper bound only guards against a hang.
    QVERIFY2(clock.elapsed() >= interval - 1, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(clock.elapsed() < interval + 5000);
}

void TestPlatform::defaultIntervalIsOneSecond()
{
    TSleeper sleeper;
    QCOMPARE(sleeper.Interval(), 1000);
}

void TestPlatform::eventsHandledDuringPause()
{
    TSleeper sleeper;
    sleeper.SetInterval(300);
    quint8 cancelRequested = 0;
    QElapsedTimer clock;
    qint64 handledAt = -1;
    QTimer::singleShot(20, &sleeper, [&] {
        cancelRequested = 1;
        handledAt = clock.elapsed();
    });
    clock.start();
    sleeper.Pause();
    QCOMPARE(cancelRequested, quint8(1));
    QVERIFY(handledAt >= 0 && handledAt < 300); // handled while the pause ran
    QVERIFY(clock.elapsed() >= 299);            // the pause still lasted to its tick
}

void TestPlatform::nestedPauseEndsBoth()
{
    TSleeper sleeper;
    sleeper.SetInterval(200);
    QElapsedTimer clock;
    qint64 innerDone = -1;
    QTimer::singleShot(50, &sleeper, [&] {
        sleeper.Pause();
        innerDone = clock.elapsed();
    });
    clock.start();
    sleeper.Pause();
    const qint64 outerDone = clock.elapsed();
    QVERIFY(innerDone >= 249);            // the inner pause got its own full interval
    QVERIFY(outerDone - innerDone < 100); // and the outer one returned right after
}

void TestPlatform::intervalChangeRestartsPause()
{
    TSleeper sleeper;
    sleeper.SetInterval(2000);
    QElapsedTimer clock;
    QTimer::singleShot(100, &sleeper, [&] { sleeper.SetInterval(50); });
    clock.start();
    sleeper.Pause();
    QVERIFY(clock.elapsed() >= 149);
    QVERIFY(clock.elapsed() < 1500);
}

void TestPlatform::quitRequestDoesNotEndPause()
{
    TSleeper sleeper;
    sleeper.SetInterval(150);
    QTimer::singleShot(10, &sleeper, [] { msg::requestQuit(); });
    QElapsedTimer clock;
    clock.start();
    sleeper.Pause();
    QVERIFY(msg::isTerminating());
    QVERIFY(clock.elapsed() >= 149);
}

void TestPlatform::eventWaitSleepsAlsoWhenTerminating()
{
    const auto cpuMs = [] {
        timespec t = {};
        ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    // Once the quit request is taken, a nested event loop returns at once:
    // a wait built on one would spin through its whole time.
    msg::requestQuit();
    QCoreApplication::processEvents();
    QVERIFY(msg::isTerminating());
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&] { ++ticks; });
    tick.start(20);
    QElapsedTimer clock;
    clock.start();
    const qint64 cpuBefore = cpuMs();
    eventwait::pause(300);
    const qint64 cpu = cpuMs() - cpuBefore;
    QVERIFY2(clock.elapsed() >= 299, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(cpu < 150, qPrintable(QStringLiteral("%1 ms of CPU").arg(cpu)));
    QVERIFY(ticks >= 5); // timers still ran meanwhile
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
