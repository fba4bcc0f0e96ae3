/*
 * Keeps a single hook for the whole program, null until set and replaced by each later call, and
 * ends failures in abort.
 */
#include "base/assertion.h"

#include <cstdio>
#include <cstdlib>

namespace {
void (*assertion_hook)() = nullptr;
}  // namespace

void SetAssertionHook(void (*hook)()) { assertion_hook = hook; }

void FailAssertion(const char* condition, const char* file, int line) {
    if (assertion_hook) assertion_hook();
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
    std::abort();
}
