// What the server's process needs before anything else: standard files that hold no socket of its own, and the
// signals with which an operator stops it, SIGINT, SIGTERM and SIGHUP (docs/operating.md says what each does).
//
// The stop signals are blocked in every thread but one of this unit's own, which waits for them. So none of the
// server's waits is ever cut short by them, and nothing else in the server knows of them. The first that was not
// ignored at the start has the log written out, for kLogFlushMs at the most as when the server stops by itself, and
// then ends the process by that signal; a second ends it at once.
#pragma once

/// Call it first thing in main, before any thread starts and any file is opened, since threads take the blocked signals
/// over from the one that starts them. A standard input, output or error that is closed becomes /dev/null, so that no
/// socket of the server's takes its number and the log goes into none of them; SIGPIPE is ignored, so that a log whose
/// reader has gone, say a pager that was quit, loses its lines instead of ending the process; and the stop signals are
/// taken as above.
void SetUpStandardFilesAndSignals();
