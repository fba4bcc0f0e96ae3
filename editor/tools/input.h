// What the 3D view is told of the mouse, the keyboard and the window in each frame.
#pragma once

struct Modifiers {
    bool ctrl = false;
    bool shift = false;       ///< Either of the two.
    bool left_shift = false;  ///< Only this one turns sculpting into blurring.
    bool alt = false;
};

/// Counted from the top left corner of the view; it may lie outside.
struct Pixel {
    int x = 0, y = 0;

    bool operator==(const Pixel&) const = default;
};

struct Pointer {
    Pixel at;
    bool left = false, right = false, middle = false;  ///< The buttons that are down.
};

struct ViewInput {
    Pointer pointer;
    Modifiers keys;
    bool ui_wants_mouse = false;  ///< The pointer is over a panel, or a control holds it.
    int width = 0, height = 0;    ///< Of the view, in pixels.
};
