#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class TZelto_F1;

/// The main window in a test, in a temporary working directory with a
/// configuration directory of its own. Made in a suite's init() and reset in
/// its cleanup() before the clean-state check: it destroys the window and
/// puts back the working directory, the configuration directory, the
/// terminating state and the exception handler.
class MainWindowFixture
{
public:
    MainWindowFixture();
    ~MainWindowFixture();
    Q_DISABLE_COPY_MOVE(MainWindowFixture)

    bool isValid() const { return m_dir.isValid() && m_entered; }
    QString path() const { return m_dir.path(); }

    /// Builds the main window and shows it active, so keys reach its
    /// focused control; null when the window cannot be made active.
    TZelto_F1* show();
    TZelto_F1* window() const { return m_window.get(); }

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QByteArray m_oldConfig;
    bool m_hadConfig = false;
    bool m_entered = false;
    std::unique_ptr<TZelto_F1> m_window;
};
