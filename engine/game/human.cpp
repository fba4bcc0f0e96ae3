#include "engine/game/human.h"

#include <algorithm>

#include "base/text.h"
#include "engine/host/host.h"
#include "engine/sprite/sprite.h"
#include "engine/world/world.h"

namespace {

/// The animations of a sprite for ACTION_NONE. The other sprites have only the first.
constexpr int kIdleAnim = 0;
constexpr int kWalkAnim = 1;

/// The walk counter of the physics advances by this much for each frame of the walk.
constexpr int kWalkCountsPerFrame = 1024;

/// A swing: the sword is raised, held, brought down fast, held again and drawn back.
constexpr uint8_t kAttackFrames[] = {2, 2, 2, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4,
                                     4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3};
constexpr uint64_t kAttackFrameUs = 20'000;

/// Standing up plays its animation forwards and falling plays it backwards, both at this pace.
constexpr uint64_t kFallFrameUs = 30'000;

/// The frames of one animation; 0 when the character's sprite lacks it.
int AnimLength(const Human& human, int anim) {
    return human.sprite && anim >= 0 && anim < human.sprite->anims ? human.sprite->anim[anim].length : 0;
}

/// One slot of a character's sprite request.
using Slot = int SpriteReq::*;

/// Changes one slot of the request and the sprite with it, unless the result has no sprite.
bool Request(Human& human, Slot slot, int value) {
    SpriteReq wanted = human.req;
    wanted.*slot = value;
    Sprite* sprite = GetSprite(&wanted);
    if (!sprite) return false;
    human.req = wanted;
    human.sprite = sprite;
    return true;
}

bool Equip(Human& human, Slot slot, int value) { return human.req.*slot == value || Request(human, slot, value); }

bool BeginAction(Human& human, Action action, uint64_t stamp) {
    if (!Request(human, &SpriteReq::action, action)) return false;
    human.anim = human.frame = 0;
    human.action_stamp = stamp;
    return true;
}

/// Turns a fall into a stand-up or the other way round, dated back so that it goes on from the frame that shows.
bool ReverseAction(Human& human, Action action, uint64_t stamp) {
    if (!Request(human, &SpriteReq::action, action)) return false;
    const int frames_done = action == ACTION_STAND ? human.frame : AnimLength(human, human.anim) - human.frame;
    human.action_stamp = stamp - frames_done * kFallFrameUs;
    return true;
}

void AnimateWalk(Human& human, int walk_counter) {
    const int length = AnimLength(human, kWalkAnim);
    const bool walks = walk_counter >= 0 && length > 0;
    human.anim = walks ? kWalkAnim : kIdleAnim;
    human.frame = walks ? walk_counter / kWalkCountsPerFrame % length : 0;
}

void AnimateAttack(Human& human, uint64_t now) {
    const uint64_t step = (now - human.action_stamp) / kAttackFrameUs;
    if (step < std::size(kAttackFrames))
        human.frame = kAttackFrames[step];
    else
        human.SetActionNone(now);
}

void AnimateFallOrStand(Human& human, uint64_t now) {
    const bool falls = human.req.action == ACTION_FALL;
    const uint64_t step = (now - human.action_stamp) / kFallFrameUs;
    const uint64_t length = AnimLength(human, human.anim);
    if (step < length)
        human.frame = static_cast<int>(falls ? length - 1 - step : step);
    else if (falls)
        human.SetActionDead(now);
    else
        human.SetActionNone(now);
}

}  // namespace

bool Human::SetActionNone(uint64_t stamp) {
    return req.action == ACTION_NONE || BeginAction(*this, ACTION_NONE, stamp);
}

bool Human::SetActionAttack(uint64_t stamp) {
    if (req.action == ACTION_ATTACK) return true;
    if (IsDown() || !BeginAction(*this, ACTION_ATTACK, stamp)) return false;
    frame = kAttackFrames[0];
    return true;
}

bool Human::SetActionFall(uint64_t stamp) {
    if (req.action == ACTION_FALL) return true;
    if (req.action == ACTION_STAND) return ReverseAction(*this, ACTION_FALL, stamp);
    if (req.action == ACTION_DEAD || !BeginAction(*this, ACTION_FALL, stamp)) return false;
    frame = AnimLength(*this, anim) - 1;
    return true;
}

bool Human::SetActionDead(uint64_t stamp) { return BeginAction(*this, ACTION_DEAD, stamp); }

bool Human::SetActionStand(uint64_t stamp) {
    if (req.action == ACTION_STAND) return true;
    if (req.action == ACTION_FALL) return ReverseAction(*this, ACTION_STAND, stamp);
    return req.action == ACTION_DEAD && BeginAction(*this, ACTION_STAND, stamp);
}

bool Human::SetWeapon(int weapon) { return req.action != ACTION_ATTACK && Equip(*this, &SpriteReq::weapon, weapon); }
bool Human::SetShield(int shield) { return Equip(*this, &SpriteReq::shield, shield); }
bool Human::SetHelmet(int helmet) { return Equip(*this, &SpriteReq::helmet, helmet); }
bool Human::SetArmor(int armor) { return Equip(*this, &SpriteReq::armor, armor); }
bool Human::SetMount(int mount) { return req.action == ACTION_NONE && Equip(*this, &SpriteReq::mount, mount); }

bool Human::IsDown() const {
    return req.action == ACTION_FALL || req.action == ACTION_DEAD || req.action == ACTION_STAND;
}

void Human::Animate(uint64_t now, int walk_counter) {
    switch (req.action) {
        case ACTION_NONE: return AnimateWalk(*this, walk_counter);
        case ACTION_ATTACK: return AnimateAttack(*this, now);
        case ACTION_FALL:
        case ACTION_STAND: return AnimateFallOrStand(*this, now);
        default: return;
    }
}

void Human::AddTalk(const TalkBox& box, uint64_t stamp) {
    if (talks == kMaxTalks) RemoveTalk(0);
    talk[talks++] = {stamp, box, pos};
    // The formatting would stop at a zero byte in the text, before ChatLog could replace it.
    ChatLog("%s : %.*s\n", name, box.len, Printable(box.Text()).c_str());
}

void Human::RemoveTalk(int index) {
    std::shift_left(talk.begin() + index, talk.begin() + talks, 1);
    --talks;
}

Inst* Human::CreateBody(const float at[3], float facing) const {
    return CreateInst(world, sprite, kLiveInstFlags, at, facing, anim, frame, kNoReps, nullptr, kNoStoryId);
}

void Human::UpdateBody(Inst* body) const {
    Sprite* shown = sprite ? sprite : GetInstSprite(body, nullptr, nullptr, nullptr, nullptr, nullptr);
    UpdateSpriteInst(world, body, shown, pos.data(), dir, anim, frame, kNoReps);
}
