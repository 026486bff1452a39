#include "gui/app/zelto_a1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <qdrawutil.h>

#include "core/fileops/sleeper.h"
#include "core/platform/clock.h"
#include "core/platform/dispatch.h"

namespace {

// Where the dialog's panels sit; the clock panel is 120 x 92.
constexpr QRect kClockPanel(8, 8, 120, 92);
constexpr QRect kTitlePanel(134, 8, 114, 92);
constexpr QRect kButtonPanel(8, 106, 240, 38);
constexpr QSize kDialogSize(256, 152);

// The ring picture's place in the clock panel: the ring spans about 24 to 96
// across and 11 to 81 down.
constexpr QRect kRingImage(12, 4, 96, 84);
constexpr QSizeF kRingSize(73, 71);
constexpr qreal kRingThickness = 3;

// The credit rows: the caption, then one row per line, all under the ring.
constexpr int kCreditsLeft = 2;
constexpr int kCreditsWidth = 115;
constexpr int kCreditsHeight = 16;
constexpr int kCreditsTops[4] = {6, 28, 46, 64};

constexpr QSize kClockLabelSize(55, 14);

enum class Bevel
{
    None,
    Raised,
    Lowered
};

/// A panel with an outer and an inner bevel of one pixel each.
class BevelPanel final : public QWidget
{
public:
    BevelPanel(QWidget* parent, const char* name, Bevel outer, Bevel inner)
        : QWidget(parent), m_outer(outer), m_inner(inner)
    {
        setObjectName(QLatin1String(name));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QRect r = rect();
        for (Bevel bevel : {m_outer, m_inner}) {
            if (bevel == Bevel::None)
                continue;
            qDrawShadePanel(&painter, r, palette(), bevel == Bevel::Lowered, 1);
            r.adjust(1, 1, -1, -1);
        }
    }

private:
    Bevel m_outer;
    Bevel m_inner;
};

/// The ring picture: drawn rather than stored, so it stays crisp at any
/// scale and takes the dialog's own grey.
class RingImage final : public QWidget
{
public:
    explicit RingImage(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("imgCircle"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(Qt::blue), kRingThickness));
        painter.setBrush(Qt::NoBrush);
        // The pen straddles the path, so the path runs half a stroke inside
        // the ring's outer size.
        const QSizeF path = kRingSize - QSizeF(kRingThickness, kRingThickness);
        const QPointF centre = QRectF(rect()).center();
        painter.drawEllipse(QRectF(centre - QPointF(path.width() / 2, path.height() / 2), path));
    }
};

/// A clock label: 55 x 14 at its place, wider only when its text needs it,
/// growing away from the edge its text is aligned to, so no figure is cut.
/// It paints no background, so the ring shows through, but each letter gets a
/// thin edge of the dialog's grey, so the time stays readable where the ring
/// runs through it.
class ClockLabel final : public QLabel
{
public:
    ClockLabel(QWidget* parent, const QRect& home) : QLabel(parent), m_home(home)
    {
        setGeometry(home);
    }

    void setClockText(const QString& text)
    {
        setText(text);
        const int extra = fontMetrics().horizontalAdvance(text) + 2 * kHalo + 1 - m_home.width();
        QRect r = m_home;
        if (extra > 0) {
            if (alignment() & Qt::AlignLeft)
                r.setRight(r.right() + extra);
            else if (alignment() & Qt::AlignRight)
                r.setLeft(r.left() - extra);
            else
                r.adjust(-extra / 2, 0, extra - extra / 2, 0);
        }
        setGeometry(r);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        const QRect r = contentsRect();
        painter.setPen(palette().color(QPalette::Window));
        for (int dx = -kHalo; dx <= kHalo; ++dx)
            for (int dy = -kHalo; dy <= kHalo; ++dy)
                if (dx != 0 || dy != 0)
                    painter.drawText(r.translated(dx, dy), int(alignment()), text());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(r, int(alignment()), text());
    }

private:
    static constexpr int kHalo = 1;
    QRect m_home;
};

QFont arialFont(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

void styleLabel(QLabel* label, const char* name, const QFont& font, const QColor& colour,
                Qt::Alignment alignment)
{
    label->setObjectName(QLatin1String(name));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAlignment(alignment | Qt::AlignVCenter);
}

QLabel* makeLabel(QWidget* parent, const char* name, const QRect& geometry, const QFont& font,
                  const QColor& colour, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setGeometry(geometry);
    styleLabel(label, name, font, colour, alignment);
    return label;
}

/// An hour, minute or second of 0 reads "00".
QString clockField(int value)
{
    return value == 0 ? QStringLiteral("00") : QString::number(value);
}

/// A month or day of 0 reads "01".
QString dateField(int value)
{
    return value == 0 ? QStringLiteral("01") : QString::number(value);
}

} // namespace

void ClockRandom::Randomize(const QTime& timeOfDay)
{
    const int hundredths = timeOfDay.msecsSinceStartOfDay() / 10;
    m_engine.seed(std::mt19937::result_type(hundredths));
}

int ClockRandom::Random(int n)
{
    return std::uniform_int_distribution<int>(0, n - 1)(m_engine);
}

TZelto_A1::TZelto_A1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_random(std::make_unique<ClockRandom>())
{
    setObjectName(QStringLiteral("Zelto_A1"));
    setWindowTitle(QStringLiteral("ORVANTA About..."));
    setFixedSize(kDialogSize);

    auto* panel1 = new BevelPanel(this, "Panel1", Bevel::Lowered, Bevel::Raised);
    panel1->setGeometry(rect());

    m_panel2 = new BevelPanel(panel1, "Panel2", Bevel::Lowered, Bevel::None);
    m_panel2->setGeometry(kClockPanel);
    buildClockPanel(m_panel2);

    auto* panel3 = new BevelPanel(panel1, "Panel3", Bevel::Lowered, Bevel::None);
    panel3->setGeometry(kTitlePanel);
    const QFont title = arialFont(13, true);
    const int titleWidth = kTitlePanel.width() - 4;
    m_label1 =
        makeLabel(panel3, "Label1", QRect(2, 24, titleWidth, 18), title, Qt::red, Qt::AlignHCenter);
    m_label1->setText(QStringLiteral("ORVANTA"));
    m_label2 = makeLabel(panel3, "Label2", QRect(2, 46, titleWidth, 18), title, Qt::blue,
                         Qt::AlignHCenter);
    m_label2->setText(QStringLiteral("Version ") + QStringLiteral(ORVANTA_VERSION));

    auto* panel5 = new BevelPanel(panel1, "Panel5", Bevel::Lowered, Bevel::None);
    panel5->setGeometry(kButtonPanel);
    m_okButton = new QPushButton(QStringLiteral("&Done"), panel5);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setFont(arialFont(11, true));
    QPalette buttonPalette = m_okButton->palette();
    buttonPalette.setColor(QPalette::ButtonText, Qt::black);
    m_okButton->setPalette(buttonPalette);
    m_okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    m_okButton->setDefault(true);
    const QSize buttonSize(84, 26);
    m_okButton->setGeometry(QRect(QPoint((kButtonPanel.width() - buttonSize.width()) / 2,
                                         (kButtonPanel.height() - buttonSize.height()) / 2),
                                  buttonSize));
    connect(m_okButton, &QPushButton::clicked, this,
            [this] { dispatch::run([this] { accept(); }); });

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1000);
    connect(m_timer1, &QTimer::timeout, this, dispatch::guarded(this, &TZelto_A1::Timer1Timer));

    m_sleeper1 = new TSleeper(this);
    m_sleeper1->setObjectName(QStringLiteral("Sleeper1"));
    m_sleeper1->SetInterval(125);
}

TZelto_A1::~TZelto_A1() = default;

void TZelto_A1::buildClockPanel(QWidget* panel)
{
    const QFont credits = arialFont(13, true);
    m_lblCreditsCaption =
        makeLabel(panel, "lblCreditsCaption",
                  QRect(kCreditsLeft, kCreditsTops[0], kCreditsWidth, kCreditsHeight), credits,
                  Qt::red, Qt::AlignHCenter);
    const char* creditNames[3] = {"lblCredits1", "lblCredits2", "lblCredits3"};
    for (int i = 0; i < 3; ++i)
        m_lblCredits[i] =
            makeLabel(panel, creditNames[i],
                      QRect(kCreditsLeft, kCreditsTops[i + 1], kCreditsWidth, kCreditsHeight),
                      credits, Qt::blue, Qt::AlignHCenter);

    // Created after the credit labels, so it lies over them.
    m_imgCircle = new RingImage(panel);
    m_imgCircle->setGeometry(kRingImage);

    // Over the ring; a label paints no background of its own, so the ring
    // shows through.
    const QFont clock = arialFont(11, false);
    auto clockLabel = [&](const char* name, QPoint place, Qt::Alignment alignment) {
        auto* label = new ClockLabel(panel, QRect(place, kClockLabelSize));
        styleLabel(label, name, clock, Qt::red, alignment);
        label->hide();
        return label;
    };
    m_lblTime1 = clockLabel("lblTime1", {33, 8}, Qt::AlignHCenter);
    m_lblDate1 = clockLabel("lblDate1", {33, 25}, Qt::AlignHCenter);
    m_lblTime2 = clockLabel("lblTime2", {60, 40}, Qt::AlignLeft);
    m_lblTime3 = clockLabel("lblTime3", {33, 72}, Qt::AlignHCenter);
    m_lblTime4 = clockLabel("lblTime4", {7, 40}, Qt::AlignRight);

    panel->installEventFilter(this);
}

const QStringList& TZelto_A1::creditLines()
{
    static const QStringList lines = {QStringLiteral("Veltrane Software"),
                                      QStringLiteral("Built with Qt 6"),
                                      QStringLiteral("Thank you!")};
    return lines;
}

void TZelto_A1::setRandom(std::unique_ptr<ClockRandom> random)
{
    m_random = random ? std::move(random) : std::make_unique<ClockRandom>();
}

void TZelto_A1::setPause(std::function<void()> pause)
{
    m_pause = std::move(pause);
}

void TZelto_A1::FormActivate()
{
    m_timer1->start();
}

void TZelto_A1::FormDeactivate()
{
    m_timer1->stop();
}

void TZelto_A1::Timer1Timer()
{
    m_imgCircle->show();

    m_random->Randomize(clk::now().time());
    const int hour = m_random->Random(23);
    const int minute = m_random->Random(59);
    const int second = m_random->Random(59);
    const int month = m_random->Random(12);
    const int day = m_random->Random(28);
    const int year = m_random->Random(9999);

    // The hour stays 0 to 22: it is not turned into a 12-hour figure.
    const QString time = clockField(hour) + u':' + clockField(minute) + u':' + clockField(second) +
                         (hour < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
    const QString date = dateField(month) + u'/' + dateField(day) + u'/' +
                         (year < 1900 ? QStringLiteral("1900") : QString::number(year));

    // One position clockwise; the first visible label, from the top round,
    // tells where the time is now.
    QLabel* next = m_lblTime1;
    if (m_lblTime1->isVisibleTo(this))
        next = m_lblTime2;
    else if (m_lblTime2->isVisibleTo(this))
        next = m_lblTime3;
    else if (m_lblTime3->isVisibleTo(this))
        next = m_lblTime4;

    static_cast<ClockLabel*>(next)->setClockText(time);
    if (next == m_lblTime1)
        static_cast<ClockLabel*>(m_lblDate1)->setClockText(date);
    for (QLabel* label : {m_lblTime1, m_lblTime2, m_lblTime3, m_lblTime4})
        label->setVisible(label == next);
    m_lblDate1->setVisible(next == m_lblTime1);
}

void TZelto_A1::Panel2DblClick()
{
    // A second effect started inside the first would turn the clock back on
    // while the first still types its lines.
    if (m_effectRunning)
        return;
    m_effectRunning = true;
    // A close asked for during the effect takes place once it has ended.
    const auto finish = qScopeGuard([this] {
        m_effectRunning = false;
        if (m_pendingResult) {
            const int result = *m_pendingResult;
            m_pendingResult.reset();
            QDialog::done(result);
        }
    });

    m_timer1->stop();
    for (QWidget* w : std::initializer_list<QWidget*>{m_imgCircle, m_lblTime1, m_lblTime2,
                                                      m_lblTime3, m_lblTime4, m_lblDate1})
        w->hide();
    m_lblCreditsCaption->setText(QStringLiteral("KUDOS:"));
    pause();

    for (int i = 0; i < 3; ++i) {
        const QString& line = creditLines()[i];
        QLabel* label = m_lblCredits[i];
        for (int k = 1; k <= line.size(); ++k) {
            label->show();
            QCoreApplication::processEvents();
            label->setText(line.left(k));
            pause();
            label->hide();
        }
    }

    m_lblCreditsCaption->clear();
    m_timer1->start();
}

void TZelto_A1::done(int result)
{
    if (m_effectRunning) {
        m_pendingResult = result;
        return;
    }
    QDialog::done(result);
}

void TZelto_A1::setVisible(bool visible)
{
    // Centred on the screen at every showing.
    if (visible && !isVisible())
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    QDialog::setVisible(visible);
}

void TZelto_A1::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    dispatch::run([this] { FormActivate(); });
}

void TZelto_A1::hideEvent(QHideEvent* event)
{
    dispatch::run([this] { FormDeactivate(); });
    QDialog::hideEvent(event);
}

bool TZelto_A1::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the ring or on a label reaches the panel too, since
    // neither takes mouse input; the panel acts only on its own free parts.
    if (watched == m_panel2 && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && panelItselfAt(mouse->position().toPoint()))
            dispatch::run([this] { Panel2DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TZelto_A1::panelItselfAt(const QPoint& pos) const
{
    if (!m_panel2->rect().contains(pos))
        return false;
    const QObjectList& children = m_panel2->children();
    for (const QObject* child : children) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || !widget->isVisibleTo(m_panel2) || !widget->geometry().contains(pos))
            continue;
        // A label with no caption shows nothing, so the panel shows there.
        if (const auto* label = qobject_cast<const QLabel*>(widget);
            label && label->text().isEmpty())
            continue;
        return false;
    }
    return true;
}

void TZelto_A1::pause()
{
    if (m_pause)
        m_pause();
    else
        m_sleeper1->Pause();
}
