// The mouse and the touches. A press is offered to the layers of the interface in turn, and the one that takes it
// decides what its moves and its release will do.
#include <algorithm>
#include <cstdlib>

#include "engine/game/internal/input.h"
#include "engine/game/internal/talk.h"

namespace {

constexpr int kRowsPerWheelNotch = 5;
/// The columns at each side of the scene in which a finger turns the view.
constexpr int kTurnStripWidth = 5;

/// A contact that has just begun, and still does nothing.
struct Press {
    // A reference into the game's input, so what a layer writes here is what later moves and the
    // release will find.
    Contact& contact;
    bool is_touch;
    CellPos cell;

    // True for every touch as well, because OnTouch starts them all with the left button;
    // `is_touch` tells the two apart.
    bool IsLeft() const { return contact.button == Contact::kLeftButton; }
};

bool AnyContactHoldsItem(const Game& game) {
    return std::any_of(game.input.contact.begin(), game.input.contact.end(),
                       [](const Contact& contact) { return contact.HoldsItem(); });
}

// Leaves out the mouse, whose contact comes before those of the fingers.
Contact* FindTouch(Game& game, ContactAction action) {
    for (int id = kMouseContact + 1; id < kContacts; ++id)
        if (game.input.contact[id].action == action) return &game.input.contact[id];
    return nullptr;
}

bool IsOnSlidingPanel(const Game& game, CellPos cell) {
    // The slide is the number of columns that the panel covers at the moment: at 12 it holds
    // columns 0 to 11, at 0 none.
    return cell.x < game.inventory_slide && game.inventory.SpansRow(cell.y);
}

/// A pointer may wander by one cell and still make a click.
bool HasStrayed(const Game& game, const Contact& contact) {
    const CellPos now = CellAt(game, contact.pos), start = CellAt(game, contact.start);
    // Each axis counts by itself: from (10, 5), a pointer at (11, 6) still clicks and one at (12,
    // 5) has strayed.
    return std::abs(now.x - start.x) > 1 || std::abs(now.y - start.y) > 1;
}

// Each of the next four returns whether it has taken the press.

bool PressCornerButton(Game& game, const Press& press) {
    if (!game.show_buttons || !press.IsLeft() || press.cell.y < game.render_h - kButtonRows) return false;
    // With 80 columns and a slide of 8, a press in columns 72 to 79 is swallowed, one in 8 to 71
    // goes on to the next layer, and one in 0 to 7 toggles the inventory.
    if (press.cell.x >= game.render_w - game.buttons_slide) return true;
    if (press.cell.x >= game.buttons_slide) return false;
    ToggleInventory(game);
    return true;
}

bool PressInventory(Game& game, const Press& press) {
    if (!game.show_inventory || game.human.talk_box) return false;
    Inventory& inventory = game.inventory;

    // A second finger, anywhere, stands in for the right button.
    if (Contact* first_finger = FindTouch(game, CONTACT_INV_ITEM); first_finger && press.is_touch) {
        // Cleared before the item is used, so that moving or lifting the first finger does nothing
        // more. The second finger gets no action either.
        first_finger->action = CONTACT_NONE;
        game.ExecuteItem(first_finger->index);
        return true;
    }
    if (!inventory.PanelContains(press.cell)) return false;

    if (const int index = inventory.ItemAt(press.cell); index >= 0) {
        // Only one item can be held at a time. The press is still taken, so it doesn't reach the
        // scene behind the panel.
        if (AnyContactHoldsItem(game)) return true;
        inventory.SetFocus(index);
        inventory.track_focus = true;
        // Either button may start this. Using the item with the right button waits for the
        // release, in EndOnInventoryItem.
        press.contact.action = CONTACT_INV_ITEM;
        press.contact.item = inventory.my_item[index].item;
        press.contact.index = index;
    } else if (press.IsLeft()) {
        // One contact scrolls at a time, and a second one is offered to the layers below.
        if (FindContact(game, CONTACT_INV_SCROLL)) return false;
        inventory.track_focus = false;
        press.contact.action = CONTACT_INV_SCROLL;
        // DragScroll adds the distance moved to this value.
        press.contact.start_scroll = inventory.scroll;
    }
    return true;
}

bool PressPickBar(Game& game, const Press& press) {
    const auto [x, y] = press.cell;
    if (game.bar_count == 0 || !press.IsLeft()) return false;
    // A bar of 3 items has 4 edges, bar_x[0] to bar_x[3], and the outer ones belong to it.
    if (y < game.bar_bottom || y > game.bar_top || x < game.bar_x[0] || x > game.bar_x[game.bar_count]) return false;
    // The border rows take the press but do nothing with it.
    if (y == game.bar_bottom || y == game.bar_top || AnyContactHoldsItem(game)) return true;

    for (int slot = 0; slot < game.bar_count; ++slot) {
        if (!BarSlotContains(game, slot, press.cell)) continue;
        press.contact.action = CONTACT_BAR_ITEM;
        press.contact.item = game.bar_items[slot];
    }
    // Also when no slot contained the cell, so that the press doesn't fall through to the scene.
    return true;
}

bool PressKeyboard(Game& game, const Press& press) {
    if (!game.show_keyb) return false;
    const Keyb::Hit hit = KeyboardAt(game, press.cell);
    if (hit.cap && press.IsLeft()) PressScreenKey(game, press.contact, *hit.cap);
    // A press between the keys, or with another button, is taken without typing.
    return hit.inside;
}

/// -1 for a cell of the left turn strip, 1 for one of the right strip, else 0.
int TurnStripAt(const Game& game, CellPos cell) {
    // The left strip begins beyond the inventory panel and moves with it as it slides.
    if (cell.x > game.inventory_slide && cell.x < game.inventory_slide + kTurnStripWidth) return -1;
    return cell.x >= game.render_w - kTurnStripWidth ? 1 : 0;
}

void PressScene(Game& game, const Press& press) {
    // The inventory layer declines presses while the talk box is open, but the panel may still
    // cover this cell.
    if (IsOnSlidingPanel(game, press.cell)) return;
    Contact& contact = press.contact;
    const bool mouse_turns = game.input.contact[kMouseContact].action == CONTACT_TURN;
    // Fingers get no strip while the mouse is turning the view; below, the mouse in turn gives way
    // to a finger that turns it.
    const int strip = press.is_touch && !mouse_turns ? TurnStripAt(game, press.cell) : 0;

    if (!press.is_touch && contact.button == Contact::kRightButton) {
        if (FindTouch(game, CONTACT_TURN)) return;
        contact.action = CONTACT_TURN;
        contact.start_yaw = game.yaw;
    } else if (PlayerHit(&game, contact.pos[0], contact.pos[1])) {
        contact.action = CONTACT_PLAYER;
    } else if (strip != 0) {
        contact.action = CONTACT_TURN;
        contact.turn = strip;
    } else if (press.IsLeft()) {
        // Only one contact walks. A further press makes the player jump and gets no action of its
        // own.
        if (FindContact(game, CONTACT_WALK))
            game.input.jump = true;
        else
            contact.action = CONTACT_WALK;
    }
}

void MoveOnKey(Game& game, Contact& contact) {
    const KeyCap* cap = KeyboardAt(game, CellAt(game, contact.pos)).cap;
    // Sliding off the key lets it go at once, without waiting for the end of the contact.
    if (!cap || cap->code != contact.key) ReleaseScreenKey(game, contact);
}

void MoveOnPlayer(Game& game, Contact& contact) {
    // A press that leaves the player becomes a walk, unless another contact is already walking;
    // then it does nothing more.
    if (HasStrayed(game, contact) || !PlayerHit(&game, contact.pos[0], contact.pos[1]))
        contact.action = FindContact(game, CONTACT_WALK) ? CONTACT_NONE : CONTACT_WALK;
}

void MoveOnBarItem(Game& game, Contact& contact) {
    const int slot = BarSlotOf(game, contact.item);
    // The item may have left the bar since the press.
    if (slot < 0) {
        contact.action = CONTACT_NONE;
    } else if (!BarSlotContains(game, slot, CellAt(game, contact.pos))) {
        contact.action = CONTACT_BAR_DRAG;
        // Opens the inventory as a place to drop the item, which EndBarDrag requires.
        game.show_inventory = true;
    }
}

void MoveOnInventoryItem(const Game& game, Contact& contact) {
    // There is no way back: once it is a drag, returning to the start doesn't make it a click
    // again.
    if (HasStrayed(game, contact)) contact.action = CONTACT_INV_DRAG;
}

void DragScroll(Game& game, const Contact& contact) {
    Inventory& inventory = game.inventory;
    const int rows = CellAt(game, contact.pos).y - CellAt(game, contact.start).y;
    // Counted from the start of the contact, so repeated moves don't add up: from 3, four rows up
    // give 7, and four rows down stop at 0. Setting the target as well stops any scrolling still
    // to come from the wheel.
    inventory.scroll = inventory.scroll_to = std::clamp(contact.start_scroll + rows, 0, inventory.max_scroll);
}

void EndOnPlayer(Game& game, const Contact& contact) {
    // Tested again because EndContact sets a new position without going through MoveOnPlayer.
    if (HasStrayed(game, contact)) return;
    if (game.human.talk_box)
        CloseTalkBox(game);
    else if (OpenTalkBox(game))
        game.show_keyb = true;
}

void EndOnBarItem(Game& game, const Contact& contact) {
    const int slot = BarSlotOf(game, contact.item);
    // The slot is looked up afresh, since the bar may have changed during the press. Letting go
    // outside it picks nothing.
    if (slot >= 0 && BarSlotContains(game, slot, CellAt(game, contact.pos))) game.PickItem(contact.item);
}

void EndOnInventoryItem(Game& game, const Contact& contact) {
    if (contact.button == Contact::kRightButton) game.ExecuteItem(contact.index);
}

void EndBarDrag(Game& game, int id) {
    Item* item = game.input.contact[id].item;
    Inventory::Place xy;
    // CheckDrop comes last, so `xy` is filled in whenever the item is inserted.
    if (BarSlotOf(game, item) >= 0 && game.show_inventory && game.CheckDrop(id, xy.data(), nullptr, 0, 0))
        game.inventory.InsertItem(item, xy);
}

void EndInventoryDrag(Game& game, int id) {
    const int index = game.input.contact[id].index;
    Inventory::Place xy;
    if (!game.CheckDrop(id, xy.data(), nullptr, 0, 0)) return;
    // A place in the grid moves the item, and the ground drops it, unless it is in use; then it
    // stays where it is.
    if (xy != kOnTheGround)
        game.inventory.MoveItem(index, xy);
    else if (!game.inventory.my_item[index].in_use)
        game.DropItem(index);
}

/// Frees a contact without the effect that its end would have.
void CancelContact(Game& game, Contact& contact) {
    // Must come before the reset, while the contact still tells which key it holds.
    ReleaseScreenKey(game, contact);
    contact.action = CONTACT_NONE;
    contact.button = Contact::kNoButton;
}

// Buttons count from 1, so 1, 2 and 3 give the bits 1, 2 and 4. kNoButton has no bit and must not
// be passed.
constexpr uint8_t ButtonBit(int button) { return static_cast<uint8_t>(1 << (button - 1)); }

/// The mouse is a single contact, which belongs to the first button that goes down.
void OnButtonDown(Game& game, int button, int x, int y) {
    InputState& input = game.input;
    // The mask still lacks the new button here, so zero means that no other one is down.
    if (input.mouse_buttons == 0) {
        game.StartContact(kMouseContact, x, y, button);
    } else {
        if (button == Contact::kRightButton && input.contact[kMouseContact].action == CONTACT_WALK) input.jump = true;
        game.MoveContact(kMouseContact, x, y);
    }
    input.mouse_buttons |= ButtonBit(button);
}

void OnButtonUp(Game& game, int button, int x, int y) {
    // Only the button that began the contact ends it. After left down, right down, left up, the
    // contact is over but the right bit remains, so a new left press starts nothing until the
    // right button is up too.
    if (game.GetContact(kMouseContact) == button) game.EndContact(kMouseContact, x, y);
    game.input.mouse_buttons &= ~ButtonBit(button);
}

void OnWheel(Game& game, int rows, int x, int y) {
    if (game.inventory_slide == 0 || !IsOnSlidingPanel(game, CellAt(game, {x, y}))) return;
    // Moves only the target, not the current scroll position.
    game.inventory.scroll_to += rows;
    game.inventory.track_focus = false;
}

}  // namespace

Contact* FindContact(Game& game, ContactAction action) {
    for (Contact& contact : game.input.contact)
        if (contact.action == action) return &contact;
    return nullptr;
}

void Game::StartContact(int id, int x, int y, int button) {
    Contact& contact = input.contact[id];
    // An id may be started again without having ended. This lets go of a key it still holds, and
    // drops an old drag without its effect.
    CancelContact(*this, contact);
    contact = {.button = button, .pos = {x, y}, .start = {x, y}};

    const Press press = {.contact = contact, .is_touch = id != kMouseContact, .cell = CellAt(*this, contact.pos)};
    // The order is the priority: the first layer to return true keeps the press, and the scene
    // gets what none of them took.
    for (const auto layer : {PressCornerButton, PressInventory, PressPickBar, PressKeyboard})
        if (layer(*this, press)) return;
    PressScene(*this, press);
}

void Game::MoveContact(int id, int x, int y) {
    Contact& contact = input.contact[id];
    contact.pos = {x, y};
    switch (contact.action) {
        case CONTACT_KEY: return MoveOnKey(*this, contact);
        case CONTACT_PLAYER: return MoveOnPlayer(*this, contact);
        case CONTACT_BAR_ITEM: return MoveOnBarItem(*this, contact);
        case CONTACT_INV_ITEM: return MoveOnInventoryItem(*this, contact);
        case CONTACT_INV_SCROLL: return DragScroll(*this, contact);
        // The other actions, such as walking and dragging, need nothing here beyond the new
        // position.
        default: return;
    }
}

void Game::EndContact(int id, int x, int y) {
    // Comes before the switch, so that an action it clears no longer has its effect.
    ReleaseStaleItems(*this);
    Contact& contact = input.contact[id];
    contact.pos = {x, y};
    switch (contact.action) {
        case CONTACT_PLAYER: EndOnPlayer(*this, contact); break;
        case CONTACT_BAR_ITEM: EndOnBarItem(*this, contact); break;
        case CONTACT_BAR_DRAG: EndBarDrag(*this, id); break;
        case CONTACT_INV_ITEM: EndOnInventoryItem(*this, contact); break;
        case CONTACT_INV_DRAG: EndInventoryDrag(*this, id); break;
        default: break;
    }
    // Comes after the switch, because the handlers still read the contact's button, item and
    // index.
    CancelContact(*this, contact);
}

int Game::GetContact(int id) const { return input.contact[id].button; }

void Game::CancelItemContacts() {
    // The button stays set, so the contact still ends normally at its release, only without an
    // effect.
    for (Contact& contact : input.contact)
        if (contact.HoldsItem()) contact.action = CONTACT_NONE;
}

void Game::OnMouse(GAME_MOUSE kind, int x, int y) {
    switch (kind) {
        case MOUSE_MOVE:
            // Without a button the mouse has no contact to move, and hovering is ignored.
            if (GetContact(kMouseContact)) MoveContact(kMouseContact, x, y);
            return;
        case MOUSE_LEFT_DOWN: return OnButtonDown(*this, Contact::kLeftButton, x, y);
        case MOUSE_LEFT_UP: return OnButtonUp(*this, Contact::kLeftButton, x, y);
        case MOUSE_RIGHT_DOWN: return OnButtonDown(*this, Contact::kRightButton, x, y);
        case MOUSE_RIGHT_UP: return OnButtonUp(*this, Contact::kRightButton, x, y);
        case MOUSE_MIDDLE_DOWN: return OnButtonDown(*this, Contact::kMiddleButton, x, y);
        case MOUSE_MIDDLE_UP: return OnButtonUp(*this, Contact::kMiddleButton, x, y);
        case MOUSE_WHEEL_DOWN: return OnWheel(*this, kRowsPerWheelNotch, x, y);
        case MOUSE_WHEEL_UP: return OnWheel(*this, -kRowsPerWheelNotch, x, y);
    }
}

void Game::OnTouch(GAME_TOUCH kind, int id, int x, int y) {
    // Touch ids share the array with the mouse, so its id and those beyond the end are dropped.
    if (id <= kMouseContact || id >= kContacts) return;
    switch (kind) {
        case TOUCH_MOVE: return MoveContact(id, x, y);
        case TOUCH_BEGIN: return StartContact(id, x, y, Contact::kLeftButton);
        case TOUCH_END: return EndContact(id, x, y);
        // Unlike an end, this picks, moves and drops nothing: a dragged item stays where it was.
        case TOUCH_CANCEL: return CancelContact(*this, input.contact[id]);
    }
}
