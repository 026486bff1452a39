#include "gui/app/programmain.h"

#include <memory>
#include <optional>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "core/platform/paths.h"
#include "gui/app/zelto_a1.h"
#include "gui/app/zelto_c1.h"
#include "gui/app/zelto_s1.h"
#include "gui/platform/widgetmessages.h"

int ProgramMain(int argc, char* argv[])
{
    // The pages' lists show the working directory: it is read while the
    // window system and the forms are made ready, and only once.
    std::optional<paths::SharedReads> readAhead(std::in_place, QByteArrayLiteral("."));
    QApplication app(argc, argv);
    WidgetMessages messages;
    msg::setBackend(&messages);

    auto splash = std::make_unique<TZelto_S1>();
    splash->showAndPaint();

    // The name the desktop shows for the running program (a display name
    // would be appended to every window title).
    QApplication::setApplicationName(QStringLiteral("Veltrane File Utility"));
    app.setProperty("helpFile", QStringLiteral("Zelto_Hp.Hlp"));

    std::unique_ptr<TZelto_F1> mainWindow;
    // The application's, not the main window's, and kept for the whole run.
    std::unique_ptr<TZelto_A1> aboutBox;
    try {
        mainWindow = std::make_unique<TZelto_F1>();
        aboutBox = std::make_unique<TZelto_A1>();
        mainWindow->setAboutBox(aboutBox.get());
    } catch (const std::exception& e) {
        splash.reset();
        QMessageBox::critical(nullptr, QStringLiteral("Error"), QString::fromLocal8Bit(e.what()));
        msg::setBackend(nullptr);
        return 1;
    }

    // Later reads (a refresh, a created table) see the directory afresh.
    readAhead.reset();
    splash->hide();
    splash.reset();

    mainWindow->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        mainWindow->move(screen->availableGeometry().center() - mainWindow->rect().center());
    mainWindow->show();
    dispatch::run([&] { mainWindow->FormActivate(); });
    // A close taken during the first activation already ended the program.
    if (!msg::isTerminating())
        app.exec();

    // The last form created goes first.
    mainWindow->setAboutBox(nullptr);
    aboutBox.reset();
    mainWindow.reset();
    msg::setBackend(nullptr);
    return 0;
}
