// The client's default way to play: one GL game window, with the font atlas that suits its size.
#pragma once

/// Plays on the loaded map until the window is closed, and returns the program's exit status: 0, or 1 after saying on
/// standard error why the game cannot be shown. Every GL object has been deleted by then.
int RunWindowMode();
