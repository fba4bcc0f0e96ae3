// The GL game window: one Game in a window of its own, its cells drawn by a shader from a font atlas. The client opens
// one and the editor any number; each is driven by vykLoop and lives until it is closed.
//
// A new window starts its game at the host globals `pos_x`, `pos_y`, `pos_z`, `rot_yaw` and `probe_z`. The program
// chooses the atlas through the font hooks GetGLFont, PrevGLFont and NextGLFont (engine/host/host.h), and a window that
// is given none stays black. The window itself answers F11 (full screen) and the number pad's + and - (font); all other
// input goes to the game.
#pragma once

#include <array>

#include "platform/gl/gl.h"
#include "platform/services.h"
#include "platform/window.h"

// Windows

/// Opens and shows a game window whose context shares objects with that of `share`, which may be null. `on_close`, if
/// not null, runs as the window closes, while its context is still current. `yaw` and `pos` are not used.
/// False when there is no display or OpenGL falls short.
bool TermOpen(VYK_WND* share, float yaw, float* pos, void (*on_close)());

/// Closes every game window. The caller's GL context stays current.
void TermCloseAll();

/// Tells every window's game its size again. Call it after the choice of atlas has changed.
void TermResizeAll();

// Fonts

/// An atlas has this many glyph cells each way, in code page 437 order from its top left corner.
constexpr int kAtlasGlyphsPerSide = 16;
constexpr int kMaxFonts = 256;

/// A font atlas: a white RGBA8 texture with the image's luminance as its alpha, top row first. Loading and freeing need
/// a current GL context that shares objects with the game windows.
struct MyFont {
    int width;   ///< Of the whole atlas, in pixels.
    int height;  ///< Of the whole atlas, in pixels.
    GLuint texture;

    /// A vykListDir callback that loads every image of a folder. `dir` is the folder's path, as a C string.
    static bool Scan(VYK_DirItem kind, const char* name, void* dir);
    /// A vykLoadImage callback that adds the image to `font`, unless the table is full or the image is too small for
    /// its cells to have a size or too large for a texture.
    static void Load(void* cookie, VYK_ImageFormat format, int w, int h, const void* pixels, int pal_size,
                     const void* palette);
    /// The order of `font`: whether `a` has fewer pixels than `b`.
    static bool Sort(const MyFont& a, const MyFont& b);
    /// Deletes every atlas.
    static void Free();
};

/// The first `fonts_loaded` entries are atlases, smallest first; the others are all zero.
extern std::array<MyFont, kMaxFonts> font;
extern int fonts_loaded;

/// The first entry of `font`.
MyFont* GetFontArr();

/// Replaces the atlases with those in "./fonts".
void LoadFonts();
