// What LoadSprites and the table of item prototypes share.
#pragma once

#include <string>

struct Sprite;

/// Loads "./sprites/<stem>.xp" under its file name; null when that fails.
Sprite* LoadGameSprite(const std::string& stem);

/// Loads the items' sprites and sets `item_proto_lib`. The prototypes keep the sprites of the first call.
void LoadItemProtos();
/// Takes the sprites out of the prototypes, so that the next call counts as the first.
void ForgetItemSprites();
