// The UI looks at the mouse once in a frame, and would miss a click that is over by then. So events wait in a queue,
// from which each frame takes at most one change of a button.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "editor/tools/input.h"
#include "platform/window.h"

constexpr size_t kMouseQueueSize = 256;

struct MouseEvent {
    Pixel at;
    MouseInfo info;
};

struct Mouse {
    std::deque<MouseEvent> mouse_queue;

    // Where the events taken so far have led
    Pointer pointer;
    bool mouse_in = false;  ///< Whether the pointer is inside the window.
    float zoom_wheel = 0;   ///< Wheel steps that the view has not used yet.
};

/// A full queue gives up its oldest motion, so that no flood of them costs a click.
void QueueMouseEvent(Mouse& mouse, int x, int y, MouseInfo info);
/// Takes events up to and including the first press, release, enter or leave. Returns the wheel steps among them, up
/// less down.
int DrainMouseQueue(Mouse& mouse);
/// Where the button change that the next drain takes is a press away from the pointer, that place; otherwise null.
std::optional<Pixel> PressAwayFromPointer(const Mouse& mouse);
