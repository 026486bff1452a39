// The about box: its clock ticks, the double-click rules and the credits
// effect, with the clock's draws and the effect's pauses under the test's
// control.

#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "cleanstate.h"
#include "core/fileops/sleeper.h"
#include "core/platform/clock.h"
#include "core/platform/dispatch.h"
#include "gui/app/zelto_a1.h"
#include "gui/app/zelto_c1.h"
#include "scriptedmessages.h"

namespace {

/// Hands out the draws queued by the test and records what the tick asked.
class ScriptedRandom final : public ClockRandom
{
public:
    // With no list given the queue starts empty, and Random then answers 0 to each request.
    explicit ScriptedRandom(QList<int> draws = {}) : m_draws(std::move(draws)) {}

    // Records the seed and leaves the queue alone, so the scripted draws don't depend on the time
    // of day.
    void Randomize(const QTime& timeOfDay) override { seeds << timeOfDay; }
    // Notes the range first, then hands out the front of the queue, or 0 once the queue is empty.
    // A draw isn't checked against n, so a test must queue values the real generator could give,
    // such as 0 to 22 for a range of 23.
    int Random(int n) override
    {
        ranges << n;
        return m_draws.isEmpty() ? 0 : m_draws.takeFirst();
    }

    // One entry for each Randomize call, in call order, so a test can tell how often and with what
    // time the tick reseeded.
    QList<QTime> seeds;
    QList<int> ranges;

private:
    QList<int> m_draws;
};

// Accepts a clear blue and turns down blends with the background at the ring's smoothed edge: half
// blue, half a 240 grey has red 120 and fails the limit.
bool isBlue(const QColor& c)
{
    return c.blue() > 200 && c.red() < 120 && c.green() < 120;
}

// The effect pauses once after its caption and once per letter, so tests expect 1 + totalLetters()
// pauses for a full run.
int totalLetters()
{
    int total = 0;
    for (const QString& line : TZelto_A1::creditLines())
        total += int(line.size());
    return total;
}

/// A double-click where the user's pointer would land: on the topmost
/// control at pos, or on the panel itself.
void doubleClickAt(QWidget* panel, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    // childAt passes over hidden children. The same point can therefore hit a time label while it
    // is shown and the panel while it is not, which the hit tests rely on.
    QWidget* target = panel->childAt(pos);
    if (!target)
        target = panel;
    // The event position must be in the target's own coordinates: mapFrom turns a panel point such
    // as (9, 46) into (2, 6) for a label placed at (7, 40).
    QTest::mouseDClick(target, button, {}, target->mapFrom(panel, pos));
}

} // namespace

// Each test gets its own box from init, not yet shown. Tests that need exact texts call
// Timer1Timer() directly with scripted draws instead of waiting for the one-second timer.
class TestAboutBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void form();
    void ringIsDrawnToSize();
    void textsFitTheirLabels();
    void tickTexts_data();
    void tickTexts();
    void tickReseedsAndDrawsInOrder();
    void clockwise_data();
    void clockwise();
    void showingsKeepThePosition();
    void generatorStaysInRange();
    void doubleClickHits_data();
    void doubleClickHits();
    void effectSteps();
    void closeWaitsForTheEffect_data();
    void closeWaitsForTheEffect();
    void helpMenuShowsTheOneBox();

private:
    std::unique_ptr<TZelto_A1> m_box;
    ScriptedMessages m_messages;
    // The time the box sees. The clock source reads it at each call, so assigning to it moves the
    // clock.
    QDateTime m_now;
};

void TestAboutBox::init()
{
    m_now = QDateTime(QDate(2024, 3, 5), QTime(13, 14, 15, 160));
    // Installed before the box is built, so the box finds the fixed time from its construction on.
    // The lambda captures this and must be withdrawn before the test object goes.
    clk::setSource([this] { return m_now; });
    m_box = std::make_unique<TZelto_A1>();
}

// Takes the box down first, while the fixed clock is still in place, and then withdraws the clock
// source.
void TestAboutBox::cleanup()
{
    m_box.reset();
    clk::setSource({});
    // None of the tests here expects a message, so anything left in the log, even a beep, fails
    // the test that caused it.
    QCOMPARE(m_messages.log(), QStringList());
    verifyCleanState(m_messages);
}

void TestAboutBox::form()
{
    QCOMPARE(m_box->windowTitle(), QStringLiteral("ORVANTA About..."));
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    QCOMPARE(m_box->minimumSize(), m_box->maximumSize());
    QVERIFY(m_box->windowFlags() & Qt::WindowSystemMenuHint);
    QVERIFY(
        !(m_box->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
    QCOMPARE(m_box->Panel2()->size(), QSize(120, 92));
    QCOMPARE(m_box->Label1()->text(), QStringLiteral("ORVANTA"));
    QCOMPARE(m_box->Label2()->text(), QStringLiteral("Version ") + QStringLiteral(ORVANTA_VERSION));
    QCOMPARE(m_box->OKButton()->text(), QStringLiteral("&Done"));
    QVERIFY(m_box->OKButton()->isDefault());
    QVERIFY(!m_box->OKButton()->icon().isNull());

    QCOMPARE(m_box->Timer1()->interval(), 1000);
    // The clock runs only while the box is showing. The interval is set at creation, but the timer
    // waits for the first show.
    QVERIFY(!m_box->Timer1()->isActive());
    QCOMPARE(m_box->Sleeper1()->Interval(), 125);

    // As created: the ring over the empty credit rows, no time shown.
    QVERIFY(m_box->imgCircle()->isVisibleTo(m_box.get()));
    // isVisibleTo asks whether the label would show if the box did. The box isn't on screen yet,
    // so isVisible would be false for everything.
    for (QLabel* label : {m_box->lblCredits1(), m_box->lblCredits2(), m_box->lblCredits3()}) {
        QVERIFY(label->isVisibleTo(m_box.get()));
        QVERIFY(label->text().isEmpty());
        QCOMPARE(label->width(), 115);
    }
    QVERIFY(m_box->lblCreditsCaption()->text().isEmpty());

    // The four clock positions, with the date 17 pixels below the top time. The left and right
    // times align towards the middle of the panel, so a wide text can grow outwards.
    const struct
    {
        QLabel* label;
        QPoint place;
        Qt::Alignment alignment;
    } clock[] = {{m_box->lblTime1(), {33, 8}, Qt::AlignHCenter},
                 {m_box->lblDate1(), {33, 25}, Qt::AlignHCenter},
                 {m_box->lblTime2(), {60, 40}, Qt::AlignLeft},
                 {m_box->lblTime3(), {33, 72}, Qt::AlignHCenter},
                 {m_box->lblTime4(), {7, 40}, Qt::AlignRight}};
    for (const auto& c : clock) {
        QCOMPARE(c.label->geometry(), QRect(c.place, QSize(55, 14)));
        // The mask strips the vertical flags, which would otherwise make the comparison fail.
        QCOMPARE(c.label->alignment() & Qt::AlignHorizontal_Mask, c.alignment);
        QVERIFY(!c.label->isVisibleTo(m_box.get()));
        QVERIFY(!c.label->autoFillBackground()); // the ring shows through
    }
}

void TestAboutBox::ringIsDrawnToSize()
{
    QWidget* ring = m_box->imgCircle();
    QCOMPARE(ring->size(), QSize(96, 84));
    QImage image(ring->size(), QImage::Format_RGB32);
    // render paints the widget into the image without showing the box, so the pixels don't depend
    // on a screen or on other windows.
    ring->render(&image);

    const QRgb grey = m_box->palette().color(QPalette::Window).rgb();
    // Starts as a null rectangle. Uniting a null rectangle with a pixel gives that pixel, so after
    // the loops this is the bounding box of the blue pixels.
    QRect blue;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (isBlue(image.pixelColor(x, y)))
                blue |= QRect(x, y, 1, 1);
        }
    // About 73 x 71, centred; about 3 pixels thick; the dialog's grey around
    // and inside it.
    QVERIFY2(qAbs(blue.width() - 73) <= 1 && qAbs(blue.height() - 71) <= 1,
             qPrintable(QStringLiteral("ring %1 x %2").arg(blue.width()).arg(blue.height())));
    // (48, 42) is the middle of the 96 x 84 widget. A ring 73 wide can't be centred exactly in 96:
    // from x 11 to 83 its centre comes out as 47, hence the tolerance of one.
    QVERIFY(qAbs(blue.center().x() - 48) <= 1 && qAbs(blue.center().y() - 42) <= 1);
    // Counts blue on the middle row from the ring's left edge up to the centre, so just the left
    // wall is measured.
    int thickness = 0;
    for (int x = blue.left(); x < 48; ++x)
        thickness += isBlue(image.pixelColor(x, 42)) ? 1 : 0;
    QVERIFY2(thickness >= 2 && thickness <= 4, qPrintable(QString::number(thickness)));
    QCOMPARE(image.pixel(0, 0), grey);
    QCOMPARE(image.pixel(48, 42), grey);
}

void TestAboutBox::textsFitTheirLabels()
{
    const QFontMetrics credits(m_box->lblCredits1()->font());
    for (const QString& line : TZelto_A1::creditLines()) {
        QVERIFY(!line.isEmpty());
        QVERIFY2(credits.horizontalAdvance(line) <= 115, qPrintable(line));
    }
    QVERIFY(credits.horizontalAdvance(QStringLiteral("KUDOS:")) <= 115);

    // The widest time and date, at every position: no figure is cut, and a
    // label wider than 55 pixels grows away from its aligned edge.
    const QList<int> widest = {22, 58, 58, 10, 27, 9998};
    // Each tick takes six draws, so four copies serve the four ticks below. They read 22:58:58pm,
    // and 10/27/9998 at the top.
    m_box->setRandom(std::make_unique<ScriptedRandom>(widest + widest + widest + widest));
    for (QLabel* label :
         {m_box->lblTime1(), m_box->lblTime2(), m_box->lblTime3(), m_box->lblTime4()}) {
        // Taken before the tick, because the tick may widen the label.
        const QRect home = label->geometry();
        // A fresh box starts at the top and each tick moves one place clockwise, so the order of
        // the labels in the loop must match the order of the ticks.
        m_box->Timer1Timer();
        QVERIFY(label->isVisibleTo(m_box.get()));
        QList<QLabel*> shown = {label};
        if (label == m_box->lblTime1())
            shown << m_box->lblDate1();
        for (QLabel* l : shown) {
            const QRect r = l->geometry();
            QVERIFY2(r.width() >= l->fontMetrics().horizontalAdvance(l->text()),
                     qPrintable(l->objectName()));
            QVERIFY(r.width() >= 55);
            QCOMPARE(r.height(), 14);
        }
        // The aligned edge has to stay put while the other moves. A centred label may shift by a
        // pixel, since an odd amount of growth can't be split evenly.
        const QRect r = label->geometry();
        if (label->alignment() & Qt::AlignLeft)
            QCOMPARE(r.left(), home.left());
        else if (label->alignment() & Qt::AlignRight)
            QCOMPARE(r.right(), home.right());
        else
            QVERIFY(qAbs(r.center().x() - home.center().x()) <= 1);
    }
}

// Each row gives the six draws of one tick and the texts they make. A zero reads "00" in the time
// and "01" in the date, other figures get no leading zero, the hour decides am or pm without being
// reduced, and years below 1900 become 1900.
void TestAboutBox::tickTexts_data()
{
    QTest::addColumn<QList<int>>("draws"); // hour, minute, second, month, day, year
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("date");

    QTest::newRow("zeros read 00 and 01")
        << QList<int>{0, 0, 0, 0, 0, 0} << QStringLiteral("00:00:00am")
        << QStringLiteral("01/01/1900");
    QTest::newRow("no leading zeros") << QList<int>{14, 5, 0, 0, 9, 1234}
                                      << QStringLiteral("14:5:00pm") << QStringLiteral("01/9/1900");
    // One less than each range the tick asks for: 23, 59, 59, 12, 28 and 9999.
    QTest::newRow("highest draws") << QList<int>{22, 58, 58, 11, 27, 9998}
                                   << QStringLiteral("22:58:58pm") << QStringLiteral("11/27/9998");
    QTest::newRow("eleven is am") << QList<int>{11, 1, 1, 1, 1, 1900} << QStringLiteral("11:1:1am")
                                  << QStringLiteral("1/1/1900");
    // 1899 is the last year that gets raised to 1900. The next row's 1901 is kept as drawn.
    QTest::newRow("twelve is pm, not 12-hour")
        << QList<int>{12, 30, 58, 6, 15, 1899} << QStringLiteral("12:30:58pm")
        << QStringLiteral("6/15/1900");
    QTest::newRow("year after 1900 kept")
        << QList<int>{1, 10, 20, 10, 20, 1901} << QStringLiteral("1:10:20am")
        << QStringLiteral("10/20/1901");
}

void TestAboutBox::tickTexts()
{
    QFETCH(QList<int>, draws);
    QFETCH(QString, time);
    QFETCH(QString, date);

    m_box->setRandom(std::make_unique<ScriptedRandom>(draws));
    // The first tick of a new box lands at the top, the one position that writes both a time and a
    // date.
    m_box->Timer1Timer();
    QCOMPARE(m_box->lblTime1()->text(), time);
    QCOMPARE(m_box->lblDate1()->text(), date);
}

void TestAboutBox::tickReseedsAndDrawsInOrder()
{
    auto owned = std::make_unique<ScriptedRandom>();
    // The box takes over the generator, so this plain pointer is good only as long as the box
    // keeps it. It is needed to read the records afterwards.
    ScriptedRandom* random = owned.get();
    m_box->setRandom(std::move(owned));

    m_box->Timer1Timer();
    // 1010 ms rather than a full second, so the milliseconds differ too: 13:14:15.160 becomes
    // 13:14:16.170, and a seed that dropped them would show.
    m_now = m_now.addMSecs(1010);
    m_box->Timer1Timer();

    QCOMPARE(random->seeds, (QList<QTime>{QTime(13, 14, 15, 160), QTime(13, 14, 16, 170)}));
    // Six draws at every tick, the date's too, whether it is shown or not.
    const QList<int> perTick = {23, 59, 59, 12, 28, 9999};
    // The order is hour, minute, second, month, day, year. Drawing them in another order would
    // change the texts a given seed produces.
    QCOMPARE(random->ranges, perTick + perTick);
}

// Labels are given by object name. The rows go once round the circle, plus the start with no time
// shown.
void TestAboutBox::clockwise_data()
{
    QTest::addColumn<QString>("shownNow");
    QTest::addColumn<QString>("shownNext");

    QTest::newRow("none to top") << QString() << QStringLiteral("lblTime1");
    QTest::newRow("top to right") << QStringLiteral("lblTime1") << QStringLiteral("lblTime2");
    QTest::newRow("right to bottom") << QStringLiteral("lblTime2") << QStringLiteral("lblTime3");
    QTest::newRow("bottom to left") << QStringLiteral("lblTime3") << QStringLiteral("lblTime4");
    QTest::newRow("left to top") << QStringLiteral("lblTime4") << QStringLiteral("lblTime1");
}

// Sets up the current position purely through the labels' visibility. The tick must find its place
// from the label being shown, not from a count of earlier ticks.
void TestAboutBox::clockwise()
{
    QFETCH(QString, shownNow);
    QFETCH(QString, shownNext);

    const QList<QLabel*> times = {m_box->lblTime1(), m_box->lblTime2(), m_box->lblTime3(),
                                  m_box->lblTime4()};
    for (QLabel* label : times) {
        label->setText(QStringLiteral("old"));
        label->setVisible(label->objectName() == shownNow);
    }
    m_box->lblDate1()->setText(QStringLiteral("old date"));
    m_box->lblDate1()->setVisible(shownNow == QStringLiteral("lblTime1"));
    // Hidden as the credits effect leaves it, so the tick has to bring it back.
    m_box->imgCircle()->hide();

    m_box->setRandom(std::make_unique<ScriptedRandom>(QList<int>{14, 5, 0, 0, 9, 1234}));
    m_box->Timer1Timer();

    QVERIFY(m_box->imgCircle()->isVisibleTo(m_box.get()));
    for (QLabel* label : times) {
        // The "old" texts prove that the tick writes to the label it is about to show and leaves
        // the other three alone.
        const bool next = label->objectName() == shownNext;
        QCOMPARE(label->isVisibleTo(m_box.get()), next);
        QCOMPARE(label->text(), next ? QStringLiteral("14:5:00pm") : QStringLiteral("old"));
    }
    // The date goes with the top position alone, and is written only there.
    const bool top = shownNext == QStringLiteral("lblTime1");
    QCOMPARE(m_box->lblDate1()->isVisibleTo(m_box.get()), top);
    QCOMPARE(m_box->lblDate1()->text(),
             top ? QStringLiteral("01/9/1900") : QStringLiteral("old date"));
}

void TestAboutBox::showingsKeepThePosition()
{
    m_box->show();
    QVERIFY(m_box->Timer1()->isActive());
    // The first tick, a second after the showing, puts a time at the top
    // with a date under it.
    QTRY_VERIFY_WITH_TIMEOUT(m_box->lblTime1()->isVisible(), 3000);
    QVERIFY(m_box->lblDate1()->isVisible());
    // The draws come from the real generator here, so the test can check just that a date was
    // written, not which one.
    QVERIFY(!m_box->lblDate1()->text().isEmpty());

    // No events are processed between these calls, so the running timer can't slip in a tick of
    // its own and upset the count.
    m_box->Timer1Timer(); // right
    m_box->Timer1Timer(); // bottom
    QVERIFY(m_box->lblTime3()->isVisible());
    const QString bottom = m_box->lblTime3()->text();
    m_box->hide();
    QVERIFY(!m_box->Timer1()->isActive());

    m_box->show();
    QVERIFY(m_box->Timer1()->isActive());
    QVERIFY(m_box->lblTime3()->isVisible());
    // Checked before any new tick: showing the box again must neither move the time nor redraw it.
    QCOMPARE(m_box->lblTime3()->text(), bottom);
    m_box->Timer1Timer();
    QVERIFY(m_box->lblTime4()->isVisible());
    QVERIFY(!m_box->lblTime3()->isVisible());
    m_box->hide();
}

void TestAboutBox::generatorStaysInRange()
{
    // The real generator: the same time of day gives the same draws, and
    // the draws cover 0 to n - 1 and never n.
    ClockRandom random;
    const QTime time(9, 8, 7, 650);
    random.Randomize(time);
    QList<int> first;
    // Six draws out of 9999 make a chance match between the two sequences practically impossible.
    for (int i = 0; i < 6; ++i)
        first << random.Random(9999);
    random.Randomize(time);
    QList<int> again;
    for (int i = 0; i < 6; ++i)
        again << random.Random(9999);
    QCOMPARE(again, first);

    // The ranges of month, hour, day and minute or second.
    for (int n : {12, 23, 28, 59}) {
        QList<int> seen(n, 0);
        // 2000 seeds, 10 ms apart, with just the first draw after each one used, as that is the
        // draw closest to the seed. For n = 59 each value should come up about 34 times, so a
        // value never seen points to a gap.
        for (int ms = 0; ms < 20000; ms += 10) {
            random.Randomize(QTime(12, 0).addMSecs(ms));
            const int draw = random.Random(n);
            QVERIFY2(draw >= 0 && draw < n, qPrintable(QString::number(draw)));
            // In bounds, because QVERIFY2 has already left the test if the draw was out of range.
            ++seen[draw];
        }
        QVERIFY2(!seen.contains(0), qPrintable(QStringLiteral("n = %1").arg(n)));
    }
}

// The left time covers x 7 to 61 and the right time x 60 to 114, both y 40 to 53. So (9, 46) and
// (112, 46) lie in the margin and on a label at once, while (4, 46) and (115, 46) miss both
// labels.
void TestAboutBox::doubleClickHits_data()
{
    QTest::addColumn<QPoint>("pos"); // in the clock panel
    QTest::addColumn<QString>("shownTime");
    QTest::addColumn<bool>("effect");

    QTest::newRow("left margin") << QPoint(4, 46) << QString() << true;
    QTest::newRow("right margin") << QPoint(115, 46) << QString() << true;
    QTest::newRow("top margin") << QPoint(60, 2) << QString() << true;
    QTest::newRow("left margin at a credit row") << QPoint(4, 32) << QString() << true;
    QTest::newRow("on the ring") << QPoint(25, 46) << QString() << false;
    QTest::newRow("inside the ring") << QPoint(60, 46) << QString() << false;
    QTest::newRow("shown left time in the margin")
        << QPoint(9, 46) << QStringLiteral("lblTime4") << false;
    QTest::newRow("shown right time in the margin")
        << QPoint(112, 46) << QStringLiteral("lblTime2") << false;
    // The left label is hidden here, so the click at (9, 46) goes through to the panel and starts
    // the effect.
    QTest::newRow("left margin, right time shown")
        << QPoint(9, 46) << QStringLiteral("lblTime2") << true;
}

void TestAboutBox::doubleClickHits()
{
    QFETCH(QPoint, pos);
    QFETCH(QString, shownTime);
    QFETCH(bool, effect);

    int pauses = 0;
    // Replaces the real wait, so the effect runs at full speed and its length can be counted.
    m_box->setPause([&] { ++pauses; });
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    for (QLabel* label :
         {m_box->lblTime1(), m_box->lblTime2(), m_box->lblTime3(), m_box->lblTime4()}) {
        // Done after the wait for the window, which processes events and could let a timer tick
        // change the shown label.
        label->setText(QStringLiteral("14:5:00pm"));
        label->setVisible(label->objectName() == shownTime);
    }

    doubleClickAt(m_box->Panel2(), pos);
    // The effect runs to its end inside the double-click, so the count is complete as soon as the
    // click returns.
    QCOMPARE(pauses, effect ? 1 + totalLetters() : 0);
    // Only the left button's double-click counts.
    pauses = 0;
    doubleClickAt(m_box->Panel2(), pos, Qt::RightButton);
    QCOMPARE(pauses, 0);
    m_box->hide();
}

void TestAboutBox::effectSteps()
{
    // What shows at each pause: the caption, and every shown credit label
    // that has a caption.
    QStringList seen;
    // Called from inside the running effect. A failed QVERIFY leaves just this lambda, so the step
    // is then missing from seen and the comparison below fails as well.
    m_box->setPause([&] {
        QString step = m_box->lblCreditsCaption()->text();
        // Steps read like "KUDOS:|2:Ab", where the digit is the last character of the label's
        // object name. A second label still showing its text would add another part and break the
        // match.
        for (QLabel* label : {m_box->lblCredits1(), m_box->lblCredits2(), m_box->lblCredits3()})
            if (label->isVisible() && !label->text().isEmpty())
                step += u'|' + label->objectName().right(1) + u':' + label->text();
        QVERIFY(!m_box->Timer1()->isActive());
        QVERIFY(!m_box->imgCircle()->isVisible());
        seen << step;
        // A double-click while the effect runs starts no second one.
        if (seen.size() == 5)
            doubleClickAt(m_box->Panel2(), QPoint(4, 46));
    });
    m_box->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
    // Puts a time and date on show, so that the effect has something to clear away.
    m_box->Timer1Timer();
    QVERIFY(m_box->lblTime1()->isVisible());

    doubleClickAt(m_box->Panel2(), QPoint(4, 46));

    // One pause after "KUDOS:", then one per letter; each line builds up
    // alone and is gone at the first letter of the next.
    QStringList expected = {QStringLiteral("KUDOS:")};
    const QStringList& lines = TZelto_A1::creditLines();
    // A second line "Ab" would give "KUDOS:|2:A" and then "KUDOS:|2:Ab". The label number is i +
    // 1, so there must be one line for each of the three credit labels.
    for (int i = 0; i < lines.size(); ++i)
        for (int k = 1; k <= lines[i].size(); ++k)
            expected << QStringLiteral("KUDOS:|%1:%2").arg(i + 1).arg(lines[i].left(k));
    // Also covers the double-click made at the fifth pause: a nested effect would add steps of its
    // own.
    QCOMPARE(seen, expected);
    QCOMPARE(seen.size(), 1 + totalLetters());

    // After it: caption cleared, the lines kept but hidden, the clock off
    // the ring until the next tick brings the ring back at the top.
    QVERIFY(m_box->lblCreditsCaption()->text().isEmpty());
    QVERIFY(m_box->Timer1()->isActive());
    const QList<QLabel*> credits = {m_box->lblCredits1(), m_box->lblCredits2(),
                                    m_box->lblCredits3()};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!credits[i]->isVisible());
        QCOMPARE(credits[i]->text(), lines[i]);
    }
    for (QWidget* w :
         {static_cast<QWidget*>(m_box->imgCircle()), static_cast<QWidget*>(m_box->lblTime1()),
          static_cast<QWidget*>(m_box->lblDate1())})
        QVERIFY(!w->isVisible());
    // With no time label shown, the tick starts again at the top, as in the "none to top" case.
    m_box->Timer1Timer();
    QVERIFY(m_box->imgCircle()->isVisible());
    QVERIFY(m_box->lblTime1()->isVisible());
    QVERIFY(m_box->lblDate1()->isVisible());
    m_box->hide();
}

// Every way of closing is tried in the middle of the effect and without it. Done and Enter accept
// the dialog, Esc and the close box reject it, and the timing must not change that result.
void TestAboutBox::closeWaitsForTheEffect_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("duringEffect");
    QTest::addColumn<int>("result");

    for (bool during : {true, false}) {
        const char* when = during ? "during the effect" : "idle";
        QTest::addRow("Done %s", when)
            << QStringLiteral("done") << during << int(QDialog::Accepted);
        QTest::addRow("Enter %s", when)
            << QStringLiteral("enter") << during << int(QDialog::Accepted);
        QTest::addRow("Esc %s", when) << QStringLiteral("esc") << during << int(QDialog::Rejected);
        QTest::addRow("close box %s", when)
            << QStringLiteral("close") << during << int(QDialog::Rejected);
    }
}

void TestAboutBox::closeWaitsForTheEffect()
{
    QFETCH(QString, how);
    QFETCH(bool, duringEffect);
    QFETCH(int, result);

    // Enter goes to the dialog, not to the button, so it works through Done being the default
    // button.
    auto closeIt = [&] {
        if (how == QStringLiteral("done"))
            QTest::mouseClick(m_box->OKButton(), Qt::LeftButton);
        else if (how == QStringLiteral("enter"))
            QTest::keyClick(m_box.get(), Qt::Key_Return);
        else if (how == QStringLiteral("esc"))
            QTest::keyClick(m_box.get(), Qt::Key_Escape);
        else
            m_box->close();
    };

    // The close comes at the third pause; the box stays up for every pause
    // that follows.
    int pauses = 0;
    // Stays true in the idle rows, where no pause ever comes.
    bool shownThroughout = true;
    m_box->setPause([&] {
        if (++pauses == 3)
            closeIt();
        else if (pauses > 3)
            shownThroughout = shownThroughout && m_box->isVisible();
    });
    // exec() doesn't return until the box closes, so the action is queued beforehand and runs in
    // the dialog's own event loop.
    QTimer::singleShot(0, m_box.get(), [&] {
        QVERIFY(QTest::qWaitForWindowExposed(m_box.get()));
        if (duringEffect)
            doubleClickAt(m_box->Panel2(), QPoint(115, 46));
        else
            closeIt();
    });

    // The result of a close made during the effect has to survive until the effect ends and exec()
    // returns.
    QCOMPARE(m_box->exec(), result);
    QVERIFY(!m_box->isVisible());
    QVERIFY(!m_box->Timer1()->isActive());
    // A close at the third pause must not cut the effect short, so the full count is expected.
    QCOMPARE(pauses, duringEffect ? 1 + totalLetters() : 0);
    QVERIFY(shownThroughout);
}

void TestAboutBox::helpMenuShowsTheOneBox()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString oldCwd = QDir::currentPath();
    // The window is built with a temporary directory as both current and configuration directory,
    // which keeps the user's own settings out of the test.
    QVERIFY(QDir::setCurrent(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    {
        TZelto_F1 window;
        // The test keeps ownership through m_box, and the box outlives the window declared in the
        // inner scope.
        window.setAboutBox(m_box.get());
        auto* about2 = window.findChild<QAction*>(QStringLiteral("About2"));
        QVERIFY(about2);

        // Two showings of the one box: the clock goes on where it was.
        QStringList shown;
        for (int showing = 0; showing < 2; ++showing) {
            // trigger() blocks while the modal box is up. This queued call runs inside it, makes
            // one tick and presses Done, which lets trigger() return.
            QTimer::singleShot(0, m_box.get(), [&] {
                shown
                    << QStringLiteral("%1 modal %2").arg(m_box->isVisible()).arg(m_box->isModal());
                m_box->Timer1Timer();
                QTest::mouseClick(m_box->OKButton(), Qt::LeftButton);
            });
            about2->trigger();
            QVERIFY(!m_box->isVisible());
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("1 modal 1"), QStringLiteral("1 modal 1")}));
        // One tick per showing: the first goes to the top, the second to the right. A box that
        // started afresh each time would end at lblTime1.
        QVERIFY(m_box->lblTime2()->isVisibleTo(m_box.get()));
    }
    // Cleared after the window is gone, so that no handler outlives this test.
    dispatch::setExceptionHandler({});
    QDir::setCurrent(oldCwd);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
