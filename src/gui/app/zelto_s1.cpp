#include "gui/app/zelto_s1.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "gui/controls/appearance.h"

namespace {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text, int pixels,
                  const QColor& colour, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFont(appearance::boldFont(QStringLiteral("Arial"), pixels));
    appearance::setTextColour(label, colour);
    label->setAlignment(alignment);
    return label;
}

/// Ends a wait once the window is exposed.
class ExposeWatch final : public QObject
{
public:
    ExposeWatch(QWindow* window, QEventLoop* loop) : m_window(window), m_loop(loop)
    {
        m_window->installEventFilter(this);
    }
    ~ExposeWatch() override { m_window->removeEventFilter(this); }
    Q_DISABLE_COPY_MOVE(ExposeWatch)

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Expose && m_window->isExposed())
            m_loop->quit();
        return false;
    }

private:
    QWindow* m_window;
    QEventLoop* m_loop;
};

} // namespace

TZelto_S1::TZelto_S1(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Zelto_S1"));
    setWindowTitle(QStringLiteral("Brixmoor"));
    setFixedSize(225, 124);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setGeometry(rect());

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(8, 10, 8, 8);
    layout->addWidget(makeLabel(panel, "Label1", QStringLiteral("ORVANTA"), 16, Qt::red,
                                Qt::AlignHCenter | Qt::AlignTop));
    layout->addWidget(makeLabel(panel, "Label2",
                                QStringLiteral("Version ") + QStringLiteral(ORVANTA_VERSION), 13,
                                Qt::red, Qt::AlignHCenter | Qt::AlignTop));
    layout->addStretch(1);
    layout->addWidget(makeLabel(panel, "Label3", QStringLiteral("Loading. Please wait..."), 11,
                                Qt::blue, Qt::AlignLeft | Qt::AlignBottom));
}

void TZelto_S1::showAndPaint()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // The window system maps the window in its own time, and a window
    // painted before that stays black until the main loop runs: wait for it
    // to be exposed (a second at most), then paint it at once and hand the
    // picture over before the forms are built. User input waits for the
    // main loop.
    QWindow* window = windowHandle();
    if (window && !window->isExposed()) {
        QEventLoop loop;
        ExposeWatch watch(window, &loop);
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
