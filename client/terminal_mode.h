// The client's other way to play: inside the terminal that it was started from.
#pragma once

/// Plays on the loaded map until asked to end, gives the terminal back, prints the frame rate, and returns the
/// program's exit status.
int RunTerminalMode();
