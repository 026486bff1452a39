#pragma once

#include <QString>

/// The one seam between the program and the user's eyes and ears: the beep,
/// the modal message boxes, the silent abort and the quit request.
namespace msg {

enum class Kind
{
    Warning,
    Error,
    Information,
    Confirmation
};
enum class Buttons
{
    Ok,
    OkCancel
};
enum class Answer
{
    Ok,
    Cancel
};

/// Where beeps and boxes go: message boxes on screen, or a test's script.
class Backend
{
public:
    virtual ~Backend() = default;
    virtual void beep() = 0;
    /// Shows the box modally; Esc and the close box answer Cancel.
    virtual Answer box(Kind kind, const QString& text, Buttons buttons) = 0;
    /// Ends every box that is open with Cancel (the program is terminating).
    virtual void endOpenBoxes() {}
    /// A box that was not shown because the program is terminating.
    virtual void boxEndedAtOnce(Kind, const QString&, Buttons) {}
};

/// Installs the backend (not owned); nullptr restores the silent default.
void setBackend(Backend* backend);
Backend* backend();

void beep();
/// Texts break lines with "\r". While terminating, answers Cancel at once.
Answer box(Kind kind, const QString& text, Buttons buttons = Buttons::Ok);

/// The text as a box shows it: "\r" becomes a line break.
QString displayText(const QString& text);

/// Ends the running handler without a message; the dispatcher drops it.
struct SilentAbort
{
};
[[noreturn]] void silentAbort();

/// Places a quit request in the event queue. Once event processing takes
/// it, the program is terminating: open boxes end with Cancel, new ones at
/// once, and the main loop ends as soon as control returns to it.
void requestQuit();
bool isTerminating();
/// For tests: forget a quit request and the terminating state.
void resetTerminating();

} // namespace msg
