// What the player does with their talk box and their talk memory.
#pragma once

struct Game;

/// Opens an empty box and returns true, unless the player may not talk.
bool OpenTalkBox(Game& game);
/// Closes the box without saying it, and puts the on-screen keyboard away.
void CloseTalkBox(Game& game);
/// Says what the open box holds and leaves it open and empty. False when it was empty already.
bool SayTalkBox(Game& game);

/// Keeps the text of the open box in a slot of the talk memory and in its file.
void StorePhrase(Game& game, int slot);
/// Says the phrase of a slot, if it has one.
void RecallPhrase(Game& game, int slot);

/// The cursor of the talk box shows while this bit of `Game::blink` is clear.
constexpr unsigned kCursorHidden = 32;
