#pragma once

#include <functional>

#include <QDateTime>

/// The system clock, replaceable by tests.
namespace clk {

QDateTime now();
/// Tests fix the clock; an empty function restores the system clock.
void setSource(std::function<QDateTime()> source);

} // namespace clk
