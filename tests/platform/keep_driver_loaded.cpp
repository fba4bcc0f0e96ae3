// Part of every windowed program in a sanitizer build. Closing the display unloads Mesa's driver, whose globals hold a
// few blocks that LeakSanitizer would then report, from a module that it can no longer name. With the driver left in
// place they stay reachable.
//
// Mesa 25, on Debian 13, also loses the frame buffer configurations that it reads for a display when that display is
// closed. Its GLX library keeps no frame pointers, so the report of such a block ends inside that library, and only the
// library's name can tell it apart. The programs' output stays as it would be without that: no list of the
// suppressions used.
#include <dlfcn.h>

int dlclose(void*) noexcept { return 0; }

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libGLX_mesa.so\n"; }
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
