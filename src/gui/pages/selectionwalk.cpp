#include "gui/pages/selectionwalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>

#include "core/errorlog/errorlog.h"
#include "core/errorlog/errorlogtable.h"
#include "core/fileops/sleeper.h"
#include "core/platform/messages.h"
#include "core/platform/paths.h"
#include "gui/controls/filelistbox.h"
#include "gui/controls/gauge.h"
#include "gui/pages/mainstate.h"
#include "gui/pages/pagesupport.h"

using pagesupport::upperName;

namespace {

/// The final steps of a walk, taken when this goes once they have begun:
/// the gauge to 0 (its maximum first); the error log's pending row posted;
/// if that fails the row is cancelled, and if that fails too there is a beep.
class FinalSteps final
{
public:
    FinalSteps(Gauge& gauge, ErrorLogTable* table) : m_gauge(gauge), m_table(table) {}
    ~FinalSteps()
    {
        if (!m_begun)
            return;
        m_gauge.setMaxValue(0);
        m_gauge.setProgress(0);
        if (!m_table)
            return;
        try {
            m_table->Post();
        } catch (const std::exception&) {
            try {
                m_table->Cancel();
            } catch (const std::exception&) {
                msg::beep();
            }
        }
    }
    Q_DISABLE_COPY_MOVE(FinalSteps)

    /// From here on the final steps are taken; the gauge's maximum is set.
    void begin(qint32 maximum)
    {
        m_begun = true;
        m_gauge.setMaxValue(maximum);
    }

private:
    Gauge& m_gauge;
    ErrorLogTable* m_table;
    bool m_begun = false;
};

} // namespace

void SelectionWalk::run(MainState& state, FileListBox& list, Gauge& gauge,
                        const Change& change) const
{
    const auto setStatus = [&state](const QString& text) {
        if (state.Label7)
            state.Label7->setText(text);
    };
    setStatus(QStringLiteral("Gathering File Information ~"));
    const qint32 last = list.count() - 1;

    FinalSteps finalSteps(gauge, state.wwTable1);
    if (finalStepsCoverChecks)
        finalSteps.begin(last);

    const auto stopEarly = [&](const QString& warning) {
        msg::beep();
        msg::box(msg::Kind::Warning, warning);
        setStatus(failedStatus);
        msg::silentAbort();
    };
    if (last < 0)
        stopEarly(QStringLiteral("Files not found."));
    qint32 selected = 0;
    for (qint32 i = 0; i <= last; ++i) {
        QCoreApplication::processEvents();
        if (list.selected(i))
            ++selected;
    }
    if (selected == 0)
        stopEarly(QStringLiteral("Files not selected."));

    if (!finalStepsCoverChecks)
        finalSteps.begin(last);
    const QString ofSelected = QStringLiteral(" OF ") + QString::number(selected);
    qint32 done = 0;
    for (qint32 i = 0; i <= last; ++i) {
        QCoreApplication::processEvents();
        gauge.setProgress(i);
        if (state.CancelRequested == 1) {
            state.CancelRequested = 0;
            list.Update();
            msg::silentAbort();
        }
        if (!list.selected(i))
            continue;
        // The directory is read at each entry: the user may move the list during a
        // pause. Its separator goes with it, so a move to or from "/" cannot glue a
        // directory to a name.
        const QByteArray directory = list.directory();
        const QByteArray prefix = paths::join(directory, {}); // the directory and its separator
        const QByteArray name = list.item(i);
        if (change(prefix + name)) {
            setStatus(QString::number(done + 1) + ofSelected + changedStatus + upperName(name) +
                      QStringLiteral(" ~"));
            state.Sleeper1->Pause();
            ++done;
            continue;
        }
        msg::beep();
        setStatus(QString::number(i + 1) + ofSelected + QStringLiteral("; Unable to open: ") +
                  upperName(name) + QStringLiteral(" ~"));
        state.Sleeper1->Pause();
        if (LogFailure(*state.wwTable1, logSource, prefix, name))
            continue;
        msg::beep();
        const QString question = logFailedText + QFile::decodeName(prefix) + upperName(name) +
                                 QStringLiteral(".\r\rContinue?");
        if (msg::box(msg::Kind::Warning, question, msg::Buttons::OkCancel) == msg::Answer::Cancel)
            break;
    }

    if (done == 0) {
        msg::beep();
        setStatus(summaryStatus + QStringLiteral("NONE ~"));
    } else {
        setStatus(summaryStatus + QString::number(done) + ofSelected + QStringLiteral(" ~"));
    }
}
