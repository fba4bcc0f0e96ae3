// What the files that deal with keys and contacts offer to each other and to the frame.
#pragma once

#include <array>
#include <cstdint>

#include "engine/game/game.h"

struct PhysicsIO;

// contacts.cpp

/// The first contact that does `action`, or null.
Contact* FindContact(Game& game, ContactAction action);

// keys.cpp

/// Lets go of the key of the last KEYB_PRESS once its time is up.
void ExpireEmulatedKey(Game& game, uint64_t now);
/// Acts on a typed character, from whichever keyboard.
void TypeChar(Game& game, int ch);

// screen_keys.cpp

/// What the on-screen keyboard has at `cell`, whether it shows or not.
Keyb::Hit KeyboardAt(const Game& game, CellPos cell);
/// Has `contact` press an on-screen key, unless another one holds it.
void PressScreenKey(Game& game, Contact& contact, const KeyCap& cap);
/// Has `contact` let go of its on-screen key, if it holds one.
void ReleaseScreenKey(Game& game, Contact& contact);
/// Types the repeats of the held on-screen key that are due.
void RepeatScreenKey(Game& game, uint64_t now);
void HideKeyboard(Game& game);

// hit_test.cpp

/// The cell at a window position.
CellPos CellAt(const Game& game, std::array<int, 2> pixel);
/// The cell at which the tail of the open talk box points.
CellPos TalkBoxAnchor(const Game& game);
/// The place of `item` in the pick bar, or -1.
int BarSlotOf(const Game& game, const Item* item);
/// Whether `cell` is in the columns of one place of the pick bar, and in its rows or on its lines.
bool BarSlotContains(const Game& game, int slot, CellPos cell);

// item_actions.cpp

void ToggleInventory(Game& game);
/// Makes a contact let go of an item that is no longer where the contact found it.
void ReleaseStaleItems(Game& game);
/// Ends one of the game's consume animations, and lets what was consumed take effect.
void FinishConsuming(Game& game, int index);

// steering.cpp

/// What the held keys and the contacts ask of the physics. A mouse that turns the view does so at once.
PhysicsIO Steer(Game& game);
