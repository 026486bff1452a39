#pragma once

#include <exception>
#include <functional>

/// Every event handler runs through here, so no exception crosses a Qt frame:
/// the silent abort is dropped, every other exception goes to the installed
/// exception handler (the main window's), or to an error box before one is.
namespace dispatch {

using ExceptionHandler = std::function<void(const std::exception&)>;

void setExceptionHandler(ExceptionHandler handler);

/// Runs f; never throws.
void run(const std::function<void()>& f) noexcept;

/// A slot for connect() that runs obj->method(args...) through run().
template <class Obj, class... Args> auto guarded(Obj* obj, void (Obj::*method)(Args...))
{
    return [obj, method](Args... args) { run([&] { (obj->*method)(args...); }); };
}

} // namespace dispatch
