// Part of every windowed program in a sanitizer build. Closing the display unloads Mesa's driver, whose globals hold a
// few blocks that LeakSanitizer would then report, from a module that it can no longer name. With the driver left in
// place they stay reachable, and no report has to be suppressed.
#include <dlfcn.h>

int dlclose(void*) noexcept { return 0; }
