/*
 * Moves the process into a temporary directory and configuration for a main window test, and puts
 * the old state back on destruction. A failed setup is only recorded, so isValid() has to be
 * checked before show().
 */
#include "mainwindowfixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/platform/dispatch.h"
#include "core/platform/messages.h"
#include "gui/app/zelto_c1.h"

MainWindowFixture::MainWindowFixture()
    : m_oldCwd(QDir::currentPath()), m_oldConfig(qgetenv("XDG_CONFIG_HOME")),
      m_hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    if (!m_dir.isValid())
        return;
    m_entered = QDir::setCurrent(m_dir.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
}

MainWindowFixture::~MainWindowFixture()
{
    // The window goes first, while the temporary directory and configuration are still in force
    // for its destructor.
    m_window.reset();
    msg::resetTerminating();
    dispatch::setExceptionHandler({});
    QDir::setCurrent(m_oldCwd);
    // qgetenv() returns an empty value for an unset variable too, so the flag tells the two apart.
    if (m_hadConfig)
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TZelto_F1* MainWindowFixture::show()
{
    m_window = std::make_unique<TZelto_F1>();
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    return QTest::qWaitForWindowActive(m_window.get()) ? m_window.get() : nullptr;
}
