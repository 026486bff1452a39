/*
 * Reads the time through a replaceable function, falling back to the system clock.
 */
#include "core/platform/clock.h"

namespace clk {
namespace {
std::function<QDateTime()> g_source;
}

QDateTime now()
{
    return g_source ? g_source() : QDateTime::currentDateTime();
}

void setSource(std::function<QDateTime()> source)
{
    g_source = std::move(source);
}

} // namespace clk
