// A character, local or remote: what it looks like, where it stands and what it says.
//
// Its look follows from a SpriteReq. Not every request has a sprite, and the setters refuse those that have none: each
// returns true when the character now shows what was asked for, and otherwise leaves it exactly as it was.
//
//     NONE -> ATTACK -> NONE          with a sword
//     NONE -> FALL -> DEAD -> STAND -> NONE          on foot; a fall and a stand-up can interrupt each other
//
// Time stamps are in microseconds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/game/sprites.h"
#include "engine/game/talk_box.h"

struct Inst;

/// Room for a player's name and its terminator.
constexpr int kNameSize = 32;
/// The bubbles that one character can have in the air.
constexpr int kMaxTalks = 3;

/// A speech bubble.
struct Talk {
    uint64_t stamp = 0;  ///< When it was said.
    TalkBox box;
    std::array<float, 3> pos = {};  ///< Where the speaker stood.
};

struct Human {
    Sprite* sprite = nullptr;  ///< That of `req`; null only when a file is missing or a peer asks for the impossible.
    int anim = 0;
    int frame = 0;
    std::array<float, 3> pos = {};
    float dir = 0;  ///< Where it faces, in degrees.
    char name[kNameSize] = {};
    uint64_t action_stamp = 0;  ///< When the action began.

    std::optional<TalkBox> talk_box;  ///< The field in which a local player is typing.
    int talks = 0;
    std::array<Talk, kMaxTalks> talk;  ///< Oldest first.

    /// The neighbours on the list of local players, or on the connection's list of those who have joined.
    Human* prev = nullptr;
    Human* next = nullptr;

    SpriteReq req;
    Inst* inst = nullptr;  ///< A remote player's instance in the world. A local player's belongs to its Game.

    bool SetActionNone(uint64_t stamp);
    /// Refused while the character is down.
    bool SetActionAttack(uint64_t stamp);
    /// Refused while it lies.
    bool SetActionFall(uint64_t stamp);
    bool SetActionDead(uint64_t stamp);
    /// Refused unless it is down.
    bool SetActionStand(uint64_t stamp);

    /// Refused during an attack.
    bool SetWeapon(int weapon);
    bool SetShield(int shield);
    bool SetHelmet(int helmet);
    bool SetArmor(int armor);
    /// Refused during any action.
    bool SetMount(int mount);

    /// Whether the character is falling, lying or standing up.
    bool IsDown() const;
    /// Chooses the frame that shows at `now`, and ends an action that has run its course. `walk_counter` is that of
    /// the physics.
    void Animate(uint64_t now, int walk_counter);

    /// Lets `box` rise from where the character stands, at the cost of the oldest bubble if need be, and logs its text.
    void AddTalk(const TalkBox& box, uint64_t stamp);
    void RemoveTalk(int index);

    /// A new instance in the host's world that looks like the character; null without a sprite or a world.
    Inst* CreateBody(const float at[3], float facing) const;
    /// Makes such an instance, unless it is null, stand and look as the character does. While the character has no
    /// sprite, the instance keeps its last one.
    void UpdateBody(Inst* body) const;
};
