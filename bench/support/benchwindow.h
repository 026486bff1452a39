#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class TZelto_F1;
class QuietMessages;

/// The program's real main window as the user meets it, for a benchmark:
/// started in a working directory and a configuration directory of its own,
/// shown on the display the run was given (offscreen when none), exposed and
/// through its first activation. Boxes are answered OK and counted.
class BenchWindow final
{
public:
    BenchWindow();
    ~BenchWindow();
    Q_DISABLE_COPY_MOVE(BenchWindow)

    TZelto_F1& window() { return *m_window; }
    /// The working directory the window was started in (holds the error log).
    QString workingDirectory() const { return m_work.path(); }
    /// Boxes shown since the last call, as "kind: text".
    QStringList takeBoxes();

    /// Lets events through (repaints, timers) for ms milliseconds.
    void settle(int ms = 200);

private:
    QTemporaryDir m_work;
    QByteArray m_oldCwd;
    std::unique_ptr<QuietMessages> m_messages;
    std::unique_ptr<TZelto_F1> m_window;
};

/// Creates count empty files named prefix + number + ".txt" in directory.
/// False (with a message on stderr) when one cannot be made.
bool makeFiles(const QByteArray& directory, int count, const QByteArray& prefix = "file");

/// The median of a few samples.
double median(std::vector<double> samples);

/// The display the benchmark runs on, for its report ("offscreen", "xcb :98").
QString displayName();
