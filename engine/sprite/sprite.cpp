// The list of loaded sprites.
#include "engine/sprite/sprite.h"

#include <algorithm>

#include "base/assertion.h"
#include "base/file.h"
#include "base/list.h"
#include "base/numeric.h"

namespace {

// Keeps the loaded sprites in a doubly linked list and counts the references to each. LoadSprite
// hands out a listed sprite again or decodes a file and appends the result, and FreeSprite takes
// back one reference. The remaining functions look into a sprite without touching its count.
Sprite* sprite_head = nullptr;
Sprite* sprite_tail = nullptr;

}  // namespace

Sprite* FindSprite(std::string_view name) {
    // A nameless sprite compares unequal to whatever is asked for, so the search passes over it.
    Sprite* sprite = sprite_head;
    while (sprite && sprite->name != name) sprite = sprite->next;
    return sprite;
}

Sprite* LoadSprite(const char* path, const char* name, const uint8_t* recolor, bool detached) {
    // On a hit neither `path` nor `recolor` is looked at: the caller shares the sprite in the
    // colours it was first loaded with.
    if (Sprite* listed = name && !detached ? FindSprite(name) : nullptr) {
        ++listed->refs;
        return listed;
    }
    const auto file = ReadFile(path);
    Sprite* sprite = file ? DecodeSprite(*file, recolor) : nullptr;
    if (!sprite) return nullptr;
    if (name) sprite->name = name;
    if (!detached) LinkLast(sprite_head, sprite_tail, sprite);
    return sprite;
}

Sprite* LoadPlayer(const char* path) { return LoadSprite(path, "player", nullptr, true); }

void FreeSprite(Sprite* spr) {
    ASSERT(spr->refs >= 1);
    if (--spr->refs > 0) return;
    // The head has no `prev` either, so the second test is what tells it from a detached sprite,
    // which must not be unlinked.
    const bool listed = spr->prev || spr == sprite_head;
    if (listed) Unlink(sprite_head, sprite_tail, spr);
    delete spr;
}

Sprite* GetFirstSprite() { return sprite_head; }
Sprite* GetNextSprite(const Sprite* sprite) { return sprite ? sprite->next : nullptr; }
Sprite* GetPrevSprite(const Sprite* sprite) { return sprite ? sprite->prev : nullptr; }

int GetSpriteName(const Sprite* sprite, char* buf, int size) {
    const std::string name = sprite ? sprite->name.value_or("") : "";
    if (buf && size > 0) {
        // `copy` adds no terminator, so the zeros written first supply it. With a size of 4,
        // "player" leaves "pla" and the result is 7.
        std::fill_n(buf, size, '\0');
        name.copy(buf, size - 1);
    }
    return sprite ? static_cast<int>(name.size()) + 1 : 0;
}

void SetSpriteCookie(Sprite* sprite, void* cookie) {
    if (sprite) sprite->cookie = cookie;
}

void* GetSpriteCookie(const Sprite* sprite) { return sprite ? sprite->cookie : nullptr; }

const Sprite::Frame* GetSpriteFrame(const Sprite* sprite, int anim, int frame, int angle, int projection) {
    const auto below = [](int index, int count) { return index >= 0 && index < count; };
    if (!sprite || !below(anim, sprite->anims)) return nullptr;
    const Sprite::Anim& animation = sprite->anim[anim];
    if (!below(frame, animation.length) || !below(angle, sprite->angles) || !below(projection, sprite->projs))
        return nullptr;
    // With 8 angles and a length of 4, frame 3 of angle 2 in projection 1 is entry (1 * 8 + 2) * 4
    // + 3 = 43.
    return &sprite->atlas[animation.frame_idx[(projection * sprite->angles + angle) * animation.length + frame]];
}

int GetSpriteAngle(const Sprite* sprite, double degrees) {
    // The remainder takes the sign of the dividend. With 8 angles, 350 degrees rounds to 8 and
    // wraps to 0, while -90 gives -2 and becomes 6 below.
    const int angle = RoundToInt(degrees * sprite->angles / 360) % sprite->angles;
    return angle < 0 ? angle + sprite->angles : angle;
}
