// Assertions stay on in every build. They are for our own mistakes: no file, peer or keystroke may reach one.
#pragma once

/// Prints what failed and where to standard error, then aborts.
[[noreturn]] void FailAssertion(const char* condition, const char* file, int line);

/// Has `hook` run before a failure is printed, so that a program can first make its messages visible again.
void SetAssertionHook(void (*hook)());

#define ASSERT(condition) ((condition) ? static_cast<void>(0) : FailAssertion(#condition, __FILE__, __LINE__))
