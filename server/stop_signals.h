// How the server ends on the signals with which an operator stops it: SIGINT (Ctrl+C), SIGTERM (a service manager) and
// SIGHUP (a terminal that closed). Each first has the log written out, for kLogFlushMs at the most as when the server
// stops by itself, and then ends the process as it would have, so that its status says which ended it (130, 143 or
// 129 in a shell). A signal that was ignored when the server started, such as SIGHUP under nohup, stays ignored, and
// a second stop signal ends the process at once.
//
// The signals are blocked in every thread but one of this unit's own, which waits for them. So none of the server's
// waits is ever cut short by them, and nothing else in the server knows of them.
#pragma once

/// Call it first thing in main, before any thread starts and any file is opened, since threads take the blocked signals
/// over from the one that starts them. A standard input, output or error that is closed becomes /dev/null, so that no
/// socket of the server's takes its number and the log goes into none of them; and a log whose reader has gone, say a
/// pager that was quit, loses its lines instead of raising SIGPIPE.
void TakeStopSignals();
