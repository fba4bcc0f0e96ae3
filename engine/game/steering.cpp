// Walking and turning: from what is being held to force and torque.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "base/assertion.h"
#include "base/keys.h"
#include "engine/game/internal/input.h"
#include "engine/physics/physics.h"

namespace {

/// A drag across the whole window turns the view by this many degrees.
constexpr float kDegreesPerWindow = 200;
/// A pointer asks for full speed at this share of the window away from where it asks for none.
constexpr float kFullSpeedReach = 0.25f;
/// The share of the full force with which one walks while Shift is held.
constexpr float kSneakForce = 0.5f;

struct Force {
    float x = 0, y = 0;
};

float DraggedPixels(const Contact& contact, int axis) {
    return static_cast<float>(int64_t{contact.pos[axis]} - contact.start[axis]);
}

/// The mouse walks towards the pointer, as seen from the player, whom the inventory pushes to the right.
Force MouseForce(const Game& game, const Contact& mouse) {
    const float width = game.win_w, height = game.win_h;
    const float x = (2.0f * mouse.pos[0] - width) / width - static_cast<float>(game.inventory_slide) / game.render_w;
    const float y = (height - 2.0f * mouse.pos[1]) / height;
    return {x / (2 * kFullSpeedReach), y / (2 * kFullSpeedReach)};
}

/// A finger is a joystick whose centre is where it came down.
Force TouchForce(const Game& game, const Contact& touch) {
    const float reach = kFullSpeedReach * game.win_w;
    return {DraggedPixels(touch, 0) / reach, -DraggedPixels(touch, 1) / reach};
}

std::optional<Force> ContactForce(const Game& game) {
    std::optional<Force> force;
    for (int id = 0; id < kContacts; ++id) {
        const Contact& contact = game.input.contact[id];
        if (contact.action != CONTACT_WALK) continue;
        ASSERT(!force);
        force = id == kMouseContact ? MouseForce(game, contact) : TouchForce(game, contact);
    }
    return force;
}

/// Nothing when no contact turns. The mouse sets the yaw itself and leaves no torque.
std::optional<int> TurnByContacts(Game& game) {
    std::optional<int> turns;
    for (int id = kMouseContact + 1; id < kContacts; ++id)
        if (game.input.contact[id].action == CONTACT_TURN) turns = turns.value_or(0) + game.input.contact[id].turn;

    const Contact& mouse = game.input.contact[kMouseContact];
    if (mouse.action == CONTACT_TURN) {
        ASSERT(!turns);
        SetPhysicsYaw(game.physics, mouse.start_yaw - DraggedPixels(mouse, 0) * (kDegreesPerWindow / game.win_w), 0);
        return 0;
    }
    if (!turns) return std::nullopt;
    return std::clamp(-*turns, -1, 1);
}

/// 1 when one of `codes` is held, else 0. While the player types, no key steers.
int Held(const Game& game, std::initializer_list<int> codes) {
    return !game.human.talk_box &&
           std::any_of(codes.begin(), codes.end(), [&](int code) { return game.input.keys[code]; });
}

Force KeyForce(const Game& game) {
    // In the open inventory the arrow keys move the focus instead.
    const auto held = [&](int letter, int arrow) { return Held(game, {letter, game.show_inventory ? letter : arrow}); };
    const float x = held(VYK_D, VYK_RIGHT) - held(VYK_A, VYK_LEFT);
    const float y = held(VYK_W, VYK_UP) - held(VYK_S, VYK_DOWN);
    if (x == 0 && y == 0) return {};
    const float scale = (Held(game, {VYK_LSHIFT, VYK_RSHIFT}) ? kSneakForce : 1) / std::sqrt(x * x + y * y);
    return {x * scale, y * scale};
}

int KeyTorque(const Game& game) {
    return Held(game, {VYK_DELETE, VYK_PAGEUP, VYK_F1, VYK_Q}) - Held(game, {VYK_INSERT, VYK_PAGEDOWN, VYK_F2, VYK_E});
}

}  // namespace

PhysicsIO Steer(Game& game) {
    const bool can_move = !game.human.IsDown();
    const Force force = can_move ? ContactForce(game).value_or(KeyForce(game)) : Force{};
    return {.x_force = force.x,
            .y_force = force.y,
            .torque = static_cast<float>(TurnByContacts(game).value_or(KeyTorque(game))),
            .water = static_cast<float>(game.water),
            .jump = can_move && game.input.jump};
}
