// The typeface of the panels.
#pragma once

/// Gives the UI library "./fonts/Roboto-Medium.ttf". If that is missing, cut short or no TrueType font, which the
/// library would not survive, it is left with its built-in one.
void LoadUiFont();
