#pragma once

namespace app {

// Qt converts and scales large images on the threads of its global pool and
// waits for them inside painting. A pool thread that cannot be made (the
// user's process limit, ulimit -u, is reached) never runs its part, and that
// wait, and the window with it, would hang for ever. So the pool is held to
// one thread, made now and never let go, which every later conversion uses.
// Called once at the start, after the application object is made.
void KeepImageWorkOnOneLastingThread();

} // namespace app
