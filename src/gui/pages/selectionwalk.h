#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

struct MainState;
class FileListBox;
class Gauge;

/// The walk over the selected entries of a page's file list that the Stamp
/// and Attributes pages share, in the page's own words:
///   status "Gathering File Information ~"; a warning and the silent abort
///   for an empty list or one with nothing selected; then for every entry,
///   events let through, the gauge at its index and the cancel request
///   obeyed (the list re-read, the silent abort), and for a selected one the
///   page's change, a progress text and a pause, and for a failure a row in
///   the error log; then the summary. The final steps (the gauge to 0, the
///   error log's pending row posted) run however the walk ends once they
///   have begun.
struct SelectionWalk
{
    /// Changes one file; true when it was changed.
    using Change = std::function<bool(const QByteArray& path)>;

    QString failedStatus;  ///< after an empty list or nothing selected
    QString changedStatus; ///< before a changed file's name ("; successfully stamped: ")
    QString logSource;     ///< what LogFailure records ("StampPanel")
    QString logFailedText; ///< the question's text before the file's path
    QString summaryStatus; ///< before the number of changed files
    /// Whether the final steps begin before the checks of the list (the gauge
    /// then takes its maximum first) or only at the pass over the files.
    bool finalStepsCoverChecks = false;

    /// Runs the walk over list with gauge and the window's shared state.
    /// Ends with the silent abort, or passes on any other failure, after the
    /// final steps.
    void run(MainState& state, FileListBox& list, Gauge& gauge, const Change& change) const;
};
