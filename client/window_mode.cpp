/*
 * Opens one game window, loads the font atlases into its GL context and runs the platform loop
 * until the window is gone. GetGLFont picks an atlas afresh from the window's size on each call,
 * then shifts the choice by font_zoom. PrevGLFont and NextGLFont move that shift, which is kept
 * when the window's size changes.
 */
#include "client/window_mode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/assertion.h"
#include "client/term/term.h"
#include "engine/host/host.h"

namespace {

/// The number of cells that a window should hold, whatever its size in pixels.
constexpr double kIdealCellCount = 9000;

/// How many atlases larger than the best fit the player wants the font.
int font_zoom = 0;

// Cells are whole pixels: a 128 x 128 atlas has 8 x 8 cells, so an 800 x 600 window holds 7500 and
// the distance is 1500.
double DistanceFromIdeal(const MyFont& atlas, const int* wnd_wh) {
    const int cell_area = (atlas.width / kAtlasGlyphsPerSide) * (atlas.height / kAtlasGlyphsPerSide);
    return std::abs(kIdealCellCount - static_cast<double>(wnd_wh[0]) * wnd_wh[1] / cell_area);
}

/// The smallest of the atlases that suit the window best.
int BestFit(const int* wnd_wh) {
    int best = 0;
    for (int i = 1; i < fonts_loaded; ++i)
        if (DistanceFromIdeal(font[i], wnd_wh) < DistanceFromIdeal(font[best], wnd_wh)) best = i;
    return best;
}

bool ZoomFont(int step) {
    // With five atlases the shift stays within -2 and 2; with one or none every step is refused.
    if (std::abs(font_zoom + step) > fonts_loaded / 2) return false;
    font_zoom += step;
    TermResizeAll();
    return true;
}

int Refuse(const char* reason) {
    std::fprintf(stderr, "The game cannot be shown in a window: %s.\nAdd -term to play in the terminal.\n", reason);
    return EXIT_FAILURE;
}

}  // namespace

GLuint GetGLFont(int* font_wh, const int* wnd_wh) {
    ASSERT(wnd_wh);
    // With no atlas loaded this is entry 0, whose texture and size are zero.
    const MyFont& atlas = font[std::clamp(BestFit(wnd_wh) + font_zoom, 0, std::max(fonts_loaded - 1, 0))];
    if (font_wh) {
        font_wh[0] = atlas.width;
        font_wh[1] = atlas.height;
    }
    return atlas.texture;
}

bool PrevGLFont() { return ZoomFont(-1); }
bool NextGLFont() { return ZoomFont(+1); }

int RunWindowMode() {
    float start[] = {pos_x, pos_y, pos_z};
    if (!TermOpen(nullptr, rot_yaw, start, MyFont::Free)) {
        return Refuse(vykHasDisplay() ? "OpenGL is missing or too old (it takes 3.0 with direct state access, or 4.5)"
                                      : "there is no X display");
    }
    // Loading needs a current GL context, so the window has to be open first.
    LoadFonts();
    const bool has_font = fonts_loaded > 0;
    if (!has_font) TermCloseAll();
    vykLoop();
    return has_font ? EXIT_SUCCESS : Refuse("there is no font atlas in ./fonts");
}
