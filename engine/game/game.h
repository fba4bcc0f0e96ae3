// A Game is one player's view of the host's map: their character with its physics and its inventory, a renderer, and
// the interface. The host feeds it events and asks it for frames:
//
//     LoadSprites();  // Then the map, into `terrain` and `world`.
//     Game* game = CreateGame(water, pos, yaw, 0, now_us);
//     game->OnSize(w, h, 1, 1);
//     while (running) {
//         game->OnKeyb(...);
//         if (server) server->Proc();
//         game->Render(now_us, cells, w, h);
//     }
//     DeleteGame(game);
//
// Most events only leave a mark that the next frame acts on. They carry no time, and count as happening at that of the
// last frame. Pointer positions are window pixels from the top left, with the grid centred in the window; cells count
// from the bottom left. No event, size or time stamp is invalid.
//
// Several games may share a map, which must outlast them. All of them run on one thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/cell.h"
#include "engine/game/human.h"
#include "engine/game/keyboard.h"
#include "engine/game/server.h"
#include "engine/game/sprites.h"
#include "engine/inventory/inventory.h"

struct Physics;
struct Renderer;

/// The largest grid that a front end asks a game to draw, in cells. A larger screen gets larger cells or a grid that
/// does not fill it, so the work of a frame stays bounded.
constexpr int kMaxColumns = 160;
constexpr int kMaxRows = 90;

/// The name that the player of the next new game gets.
extern char player_name[kNameSize];

/// The players of all games of this process, newest first.
extern Human* player_head;
extern Human* player_tail;

/// What a pressed mouse button or a finger is doing. It is decided by where the press began.
enum ContactAction {
    CONTACT_NONE,        ///< Nothing, or nothing any more.
    CONTACT_KEY,         ///< Holds an on-screen key.
    CONTACT_PLAYER,      ///< Rests on the player or the open talk box.
    CONTACT_TURN,        ///< Turns the view: the mouse by dragging, a finger by resting at the frame's side.
    CONTACT_WALK,        ///< Walks. Only one contact does at a time.
    CONTACT_BAR_ITEM,    ///< Rests on an item of the pick bar. Of this and the next three there is one at a time.
    CONTACT_BAR_DRAG,    ///< Drags an item from the pick bar.
    CONTACT_INV_ITEM,    ///< Rests on an item of the inventory.
    CONTACT_INV_DRAG,    ///< Drags an item of the inventory.
    CONTACT_INV_SCROLL,  ///< Drags the inventory's grid.
};

struct Contact {
    /// Values of `button`. A touch counts as the left one.
    enum Button { kNoButton, kLeftButton, kRightButton, kMiddleButton };

    ContactAction action = CONTACT_NONE;
    int button = kNoButton;
    std::array<int, 2> pos = {};    ///< Where it is, in window pixels.
    std::array<int, 2> start = {};  ///< Where it began.
    Item* item = nullptr;           ///< The item that it rests on or drags.
    int index = 0;                  ///< That item's index in the inventory.
    int key = -1;                   ///< The KeyInfo of the key that it holds.
    int turn = 0;                   ///< -1 at the left side of the frame, 1 at the right side.
    float start_yaw = 0;
    int start_scroll = 0;

    bool HoldsBarItem() const { return action == CONTACT_BAR_ITEM || action == CONTACT_BAR_DRAG; }
    bool HoldsInventoryItem() const { return action == CONTACT_INV_ITEM || action == CONTACT_INV_DRAG; }
    bool HoldsItem() const { return HoldsBarItem() || HoldsInventoryItem(); }
    bool DragsItem() const { return action == CONTACT_BAR_DRAG || action == CONTACT_INV_DRAG; }
};

/// The contact of the mouse. The others are touches.
constexpr int kMouseContact = 0;
constexpr int kContacts = 4;

/// What is being held and what has been asked for. A new size or the loss of the focus clears all of it.
struct InputState {
    int pending_char = 0;  ///< The last character typed since the last frame.
    KeySet keys;
    std::array<Contact, kContacts> contact;
    uint8_t mouse_buttons = 0;  ///< 1 left, 2 right, 4 middle.
    bool jump = false;          ///< Asked for, and not yet taken by a step of the physics.
    bool shot = false;          ///< The next frame is to be saved as a screenshot.
};

/// The picture of something eaten or drunk, as it rises out of its place in the inventory.
struct ConsumeAnim {
    Inventory::Place xy = {};
    Sprite* sprite = nullptr;
    uint64_t stamp = 0;
};

/// A phrase that is kept, also between runs, to be said with one key.
struct TalkMemory {
    std::array<char, TalkBox::kCapacity> text = {};
    int32_t len = 0;  ///< 0 in an empty slot.
};

/// The columns by which the corner buttons slide in, and the rows by which the keyboard slides out.
constexpr int kButtonsSlide = 7;
constexpr int kKeybSlide = kKeybHeight + 1;

/// Where Game::CheckDrop puts an item that would leave the inventory.
constexpr Inventory::Place kOnTheGround = {-1, -1};

/// The pick bar has an item for each of the keys 1 to 9.
constexpr int kMaxBarItems = 9;

struct Game {
    enum GAME_KEYB : int {
        KEYB_DOWN,
        KEYB_UP,
        KEYB_CHAR,
        KEYB_PRESS,  ///< From a host that sees no releases: the key counts as held for 50 ms.
    };
    enum GAME_MOUSE : int {
        MOUSE_MOVE,
        MOUSE_LEFT_DOWN,
        MOUSE_LEFT_UP,
        MOUSE_RIGHT_DOWN,
        MOUSE_RIGHT_UP,
        MOUSE_MIDDLE_DOWN,
        MOUSE_MIDDLE_UP,
        MOUSE_WHEEL_DOWN,
        MOUSE_WHEEL_UP,
    };
    enum GAME_TOUCH : int { TOUCH_MOVE, TOUCH_BEGIN, TOUCH_END, TOUCH_CANCEL };

    // What a host calls

    /// Plays on to `now`, in microseconds, and draws the scene and the interface into the w x h cells of `out`. With a
    /// connection it also tells the server of the player.
    void Render(uint64_t now, AnsiCell* out, int w, int h);

    /// The window has w x h pixels and a cell has cell_w x cell_h. A terminal passes its columns, its rows, 1 and 1.
    void OnSize(int w, int h, int cell_w, int cell_h);
    /// Losing the focus lets go of every key and contact.
    void OnFocus(bool focused);
    /// `code` is a character for KEYB_CHAR, and otherwise a KeyInfo to which a terminal may have added modifier bits.
    void OnKeyb(GAME_KEYB kind, int code);
    void OnMouse(GAME_MOUSE kind, int x, int y);
    /// `id` is 1, 2 or 3; other touches are ignored.
    void OnTouch(GAME_TOUCH kind, int id, int x, int y);
    /// Does nothing: messages go to Server::Proc.
    void OnMessage(const uint8_t* data, int len);

    /// Turns a window position into a cell of the last frame, which may lie outside it.
    void ScreenToCell(int xy[2]) const;

    // Contacts, by their index in `input.contact`

    void StartContact(int id, int x, int y, int button);
    void MoveContact(int id, int x, int y);
    void EndContact(int id, int x, int y);
    /// The button that a contact holds, 0 while it is free.
    int GetContact(int id) const;
    /// Makes every contact let go of the item that it holds.
    void CancelItemContacts();

    // Items, by their index in the inventory

    /// Takes an item that lies in the world to the first free place; false when there is none.
    bool PickItem(Item* item);
    /// Lays an item down beside the player; false when there is no ground.
    bool DropItem(int index);
    /// Equips an item, takes it off again, or consumes it.
    void ExecuteItem(int index);
    /// The item that shows at a cell, or -1.
    int CheckPick(const int xy[2]) const;
    /// Whether the item that a contact drags could be let go where it is. `xy` receives its place in the inventory, or
    /// kOnTheGround, and the w x h cells of `out` receive a preview; either may be null.
    bool CheckDrop(int id, int xy[2], AnsiCell* out, int w, int h) const;

    // State

    uint64_t stamp = 0;  ///< The time of the last frame.
    int win_w = 1, win_h = 1;
    int font_w = 1, font_h = 1;
    int render_w = 0, render_h = 0;  ///< The size of the last frame.

    int water = 0;  ///< The water level, in height units.
    float yaw = 0;  ///< Of the view, in degrees.
    Renderer* renderer = nullptr;
    Physics* physics = nullptr;
    Human human;
    Inst* player_inst = nullptr;

    InputState input;
    int emu_key = 0;         ///< The key that is held for a KEYB_PRESS, or 0.
    uint64_t emu_stamp = 0;  ///< When it was last pressed.

    bool show_buttons = true;           ///< The corner buttons are wanted, and the player may talk.
    int buttons_slide = kButtonsSlide;  ///< 0 is hidden.

    bool show_inventory = false;
    int inventory_slide = 0;  ///< The columns of the panel that show.
    Inventory inventory;
    int consume_count = 0;
    std::array<ConsumeAnim, 16> consume;  ///< Oldest first.

    /// The items within reach, as the last frame showed them. Any of them may be gone since.
    std::array<Item*, kMaxBarItems> bar_items = {};
    int bar_count = 0;
    std::array<int, kMaxBarItems + 1> bar_x = {};  ///< The columns of the lines around and between them.
    int bar_bottom = 0, bar_top = 0;               ///< The rows of the lines below and above them.

    unsigned blink = 0;                  ///< Counts frame steps for the cursor of the talk box.
    std::array<TalkMemory, 4> talk_mem;  ///< For F5 to F8.

    bool show_keyb = false;
    int keyb_hide = kKeybSlide;  ///< The rows by which the on-screen keyboard is lowered.
    int keyb_pos[2] = {};        ///< The cell of its lower left corner.
    int keyb_size = 0;
    KeySet keyb_down;           ///< Its keys that are held, and its shift key, which stays down until the next press.
    int held_key = 0;           ///< The last of its keys to be pressed, while that is held.
    char repeat_char = 0;       ///< What that key goes on typing, or 0.
    uint64_t repeat_stamp = 0;  ///< The time from which the repeats are counted.
};

/// A game whose player stands at `pos` facing `dir`, seen along `yaw` (both in degrees). `stamp` is the time in
/// microseconds. Never null.
Game* CreateGame(int water, const float pos[3], float yaw, float dir, uint64_t stamp);
/// Takes the player out of the world, with all that they carry. Does nothing with null.
void DeleteGame(Game* game);

/// Whether a window position is on the open talk box or on a visible cell of the player.
bool PlayerHit(const Game* game, int x, int y);

/// Fills the talk memory from the file at GetConfPath(). A slot that is missing or damaged is empty.
void ReadConf(Game* game);
/// The same from the bytes of such a file.
void DecodeTalkMemory(std::span<const uint8_t> file, std::span<TalkMemory> slots);
/// Replaces that file, if that can be done, and calls SyncConf.
void WriteConf(const Game* game);
