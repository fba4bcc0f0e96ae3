/*
 * Buffers mouse events between the window and the frames. QueueMouseEvent appends at the back and
 * keeps the length bounded, and DrainMouseQueue folds events from the front into the state of the
 * Mouse until one changes a button or whether the pointer is inside. PressAwayFromPointer looks
 * ahead at that change without taking anything, so it has to be asked before the drain.
 */
#include "editor/tools/mouse_queue.h"

#include <algorithm>

namespace {

/// A button without a name, or the release that follows a wheel step.
bool IsUnnamed(const MouseEvent& event) { return MouseEventOf(event.info) == 0; }

/// Every event carries the position, so the one after it can stand in for such an event.
bool OnlyMoves(const MouseEvent& event) { return IsUnnamed(event) || MouseEventOf(event.info) == MOVE; }

bool IsWheelStep(const MouseEvent& event) {
    return MouseEventOf(event.info) == WHEEL_UP || MouseEventOf(event.info) == WHEEL_DN;
}

// Falls back from motion to the oldest wheel step, and to the very oldest event only if there is
// neither, since a lost release would leave its button held. The queue must not be empty.
void DropLeastNeeded(std::deque<MouseEvent>& queue) {
    auto event = std::find_if(queue.begin(), queue.end(), OnlyMoves);
    if (event == queue.end()) event = std::find_if(queue.begin(), queue.end(), IsWheelStep);
    queue.erase(event == queue.end() ? queue.begin() : event);
}

/// Notes a press, a release, an enter or a leave; false for any other event.
bool TakeChange(Mouse& mouse, MouseInfo kind) {
    if (kind == LEFT_DN || kind == LEFT_UP)
        mouse.pointer.left = kind == LEFT_DN;
    else if (kind == RIGHT_DN || kind == RIGHT_UP)
        mouse.pointer.right = kind == RIGHT_DN;
    else if (kind == MIDDLE_DN || kind == MIDDLE_UP)
        mouse.pointer.middle = kind == MIDDLE_DN;
    else if (kind == ENTER || kind == LEAVE)
        mouse.mouse_in = kind == ENTER;
    else
        return false;
    return true;
}

}  // namespace

void QueueMouseEvent(Mouse& mouse, int x, int y, MouseInfo info) {
    auto& queue = mouse.mouse_queue;
    const MouseEvent event = {{x, y}, info};
    // A run of unnamed events shrinks to its latest, whose position replaces the earlier ones.
    if (IsUnnamed(event) && !queue.empty() && IsUnnamed(queue.back())) queue.pop_back();
    queue.push_back(event);
    if (queue.size() > kMouseQueueSize) DropLeastNeeded(queue);
}

int DrainMouseQueue(Mouse& mouse) {
    int wheel_steps = 0;
    // The pop also runs after the event that sets `changed`, so that event is consumed too.
    for (bool changed = false; !changed && !mouse.mouse_queue.empty(); mouse.mouse_queue.pop_front()) {
        const MouseEvent& event = mouse.mouse_queue.front();
        const MouseInfo kind = MouseEventOf(event.info);
        // A leave does not move the pointer, which stays at its last place.
        if (kind != LEAVE) mouse.pointer.at = event.at;
        if (IsWheelStep(event)) wheel_steps += kind == WHEEL_UP ? 1 : -1;
        changed = TakeChange(mouse, kind);
    }
    mouse.zoom_wheel += static_cast<float>(wheel_steps);
    return wheel_steps;
}

std::optional<Pixel> PressAwayFromPointer(const Mouse& mouse) {
    for (const MouseEvent& event : mouse.mouse_queue) {
        const MouseInfo kind = MouseEventOf(event.info);
        if (kind == LEFT_DN || kind == RIGHT_DN || kind == MIDDLE_DN)
            return event.at == mouse.pointer.at ? std::nullopt : std::optional(event.at);
        // The drain would stop at this change, so a press behind it does not count yet.
        if (kind == LEFT_UP || kind == RIGHT_UP || kind == MIDDLE_UP || kind == ENTER || kind == LEAVE) break;
    }
    return std::nullopt;
}
