/*
 * Runs a callback behind a catch-all and passes its standard exceptions to one process-wide
 * handler, or to a message box while none is installed.
 */
#include "core/platform/dispatch.h"

#include <QDebug>

#include "core/platform/errors.h"
#include "core/platform/messages.h"

namespace dispatch {
namespace {

ExceptionHandler g_handler;

QString messageOf(const std::exception& e)
{
    if (const auto* error = dynamic_cast<const Error*>(&e))
        return error->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    g_handler = std::move(handler);
}

void run(const std::function<void()>& f) noexcept
{
    try {
        f();
    } catch (const msg::SilentAbort&) {
    } catch (const std::exception& e) {
        // The handler or the box may throw as well; run() is noexcept, so an exception escaping
        // here would end the program through std::terminate.
        try {
            if (g_handler)
                g_handler(e);
            else
                msg::box(msg::Kind::Error, messageOf(e));
        } catch (...) {
            qWarning("exception handler failed");
        }
    } catch (...) {
        qWarning("unknown exception dropped");
    }
}

} // namespace dispatch
