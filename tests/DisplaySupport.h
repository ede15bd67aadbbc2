// Windows on the suite's bare virtual display.
#pragma once

#include <dlfcn.h>

namespace vyktestdisplay
{
/** A DAW's toolkit installs an X error handler that carries on after an error. Without one
    Xlib ends the process at the first error, and the framework asks for window-manager
    properties that a bare virtual display without a window manager lacks. */
inline void carryOnAfterXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    // The library stays loaded for the rest of the run; the framework uses it too.
    if (void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL))
        if (auto* set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            set ([] (void*, void*) { return 0; });
}
} // namespace vyktestdisplay
