#pragma once

namespace eventwait {

/// Lets paints, timers and other events except the user's input through for
/// about ms milliseconds, sleeping while none comes. Unlike a nested event
/// loop, which returns at once once the program is terminating, it also
/// waits then, so a loop around it never spins.
void pause(int ms);

} // namespace eventwait
