/*
 * Plays a game through its input callbacks, on a clock that Frame and Wait advance, and turns
 * painted cells back into text. Start creates what a game needs and Stop deletes it again. Cells
 * count their rows from the bottom while the game's input counts them from the top, so Mouse and
 * Touch flip them. Send takes the place of a network and records messages in the Wire that Connect
 * created.
 */
#include "play.h"

#include <utility>

#include "base/cp437.h"
#include "engine/terrain/terrain.h"
#include "engine/world/world.h"

// The cast relies on every Server in these tests being a Wire. A broken one takes the game off
// line by clearing the global pointer, but is not deleted, as the fixture owns it.
bool Server::Send(const uint8_t* data, int len) {
    Wire& wire = static_cast<Wire&>(*this);
    if (wire.broken)
        server = nullptr;
    else
        wire.sent.emplace_back(data, data + len);
    return !wire.broken;
}

std::string Sheet::Text(int x, int y, int count) const {
    std::string text;
    for (int i = 0; i < count; ++i) {
        // Cells are stored row after row, so a count beyond the right edge reads on in the row
        // above. Past the last cell, At throws.
        const char16_t c = CP437[At(x + i, y).gl];
        // Six bits of the character in a UTF-8 continuation byte. Glyph 0xB0 is U+2591 and becomes
        // E2 96 91. Three bytes are enough for any char16_t of the table.
        const auto rest = [c](int shift) { return static_cast<char>(0x80 | (c >> shift & 0x3F)); };
        if (c < 0x80)
            text += static_cast<char>(c);
        else if (c < 0x800)
            text += {static_cast<char>(0xC0 | c >> 6), rest(0)};
        else
            text += {static_cast<char>(0xE0 | c >> 12), rest(6), rest(0)};
    }
    return text;
}

std::string Sheet::Text() const {
    std::string text;
    // The break before each row lets an expected raw string begin on the line after its opening
    // quote.
    for (int y = height - 1; y >= 0; --y) text += '\n' + Text(0, y, width);
    return text;
}

std::optional<CellPos> Sheet::Find(std::string_view text) const {
    std::string glyphs;
    // Rows are joined without a separator, so a match may run over the end of a row. The lowest
    // row is searched first.
    for (const AnsiCell cell : cells) glyphs += static_cast<char>(cell.gl);
    const size_t at = glyphs.find(text);
    if (at == std::string::npos) return std::nullopt;
    // In a sheet 100 wide, index 105 is column 5 of row 1.
    return CellPos{static_cast<int>(at % width), static_cast<int>(at / width)};
}

void Play::SetUp() {
    dir.Link(GLYPHWALK_DATA_DIR, "sprites");
    Start();
}

void Play::TearDown() { Stop(); }

void Play::Start() {
    LoadSprites();
    terrain = CreateTerrain();
    for (int y = -8; y < 8; ++y)
        for (int x = -8; x < 8; ++x) AddTerrainPatch(terrain, x, y, 0);
    world = CreateWorld();

    const float origin[3] = {};
    game = CreateGame(-100, origin, 0, 0, now);
    Resize(100, 70);
    Wait(600);  // The player starts in the air.
}

void Play::Stop() {
    // The game goes first, then what it was played on. Exchanging the pointers for null keeps a
    // second Stop, as in TearDown after a test's own call, from deleting anything twice.
    DeleteGame(std::exchange(game, nullptr));
    server = nullptr;
    DeleteWorld(std::exchange(world, nullptr));
    DeleteTerrain(std::exchange(terrain, nullptr));
    PurgeItemInstCache();
    FreeSprites();
}

void Play::Resize(int w, int h) {
    // The new sheet starts as dots again, so nothing of an earlier frame is left in it.
    screen = {w, h};
    game->OnSize(w, h, 1, 1);
}

Wire& Play::Connect() {
    // Room for 50 players, with ids 0 to 49.
    wire = std::make_unique<Wire>(50);
    // Both stamps start at the current time, so that neither a pose nor a probe is due at once.
    wire->stamp = wire->lag_stamp = now;
    server = wire.get();
    return *wire;
}

void Play::Frame(uint64_t elapsed_us) {
    game->Render(now += elapsed_us, screen.cells.data(), screen.width, screen.height);
}

void Play::Wait(int milliseconds) {
    // Runs whole frames of 10 ms: 600 ms take 60 of them, and a remainder is rounded up to a full
    // frame.
    for (const uint64_t end = now + milliseconds * 1000; now < end;) Frame();
}

Item* Play::Lay(int proto, float dx, float dy, int count) {
    Item* item = CreateItem();
    *item = {.proto = &item_proto_lib[proto], .count = count, .purpose = Item::WORLD};
    const float pos[3] = {Player().pos[0] + dx, Player().pos[1] + dy, 0};
    item->inst = CreateInst(world, item, kLiveInstFlags, pos, 0, 1000 + proto);
    // Without an instance in the world nothing would own the item, so it is destroyed and the
    // caller gets null.
    if (item->inst) return item;
    DestroyItem(item);
    return nullptr;
}

int Play::Give(int proto, int count) {
    EXPECT_TRUE(game->PickItem(Lay(proto, 1, 0, count)));
    // A picked item goes to the end of the list, so its index is the last one. It holds until the
    // bag changes again.
    return Bag().my_items - 1;
}

int Play::CountInstances() const {
    const QueryWorldCB callbacks = {.sprite_cb = [](Inst*, Sprite*, const float*, float, int, int, const int*,
                                                    void* cookie) { ++*static_cast<int*>(cookie); }};
    int count = 0;
    // No clipping planes are passed, so the query covers the whole world. The callback has no
    // captures and reaches the count through the cookie.
    QueryWorld(world, 0, nullptr, &callbacks, &count);
    return count;
}

void Play::Type(std::string_view text) {
    for (const char c : text) game->OnKeyb(Game::KEYB_CHAR, c);
}

void Play::Tap(int code) {
    game->OnKeyb(Game::KEYB_DOWN, code);
    game->OnKeyb(Game::KEYB_UP, code);
}

void Play::Mouse(Game::GAME_MOUSE kind, CellPos cell) { game->OnMouse(kind, cell.x, screen.height - 1 - cell.y); }

void Play::Click(CellPos cell) {
    Mouse(Game::MOUSE_LEFT_DOWN, cell);
    Mouse(Game::MOUSE_LEFT_UP, cell);
}

void Play::Touch(Game::GAME_TOUCH kind, int id, CellPos cell) {
    game->OnTouch(kind, id, cell.x, screen.height - 1 - cell.y);
}

void Play::OpenInventory() {
    Type("i");
    Wait(400);
}

void Play::OpenKeyboard() {
    Click(PlayerCell());
    Wait(300);
}

// The player stands three rows above the middle. An open panel shifts the view by half its slide:
// 40 columns move the player 20 to the right.
CellPos Play::PlayerCell() const { return {game->inventory_slide / 2 + screen.width / 2, screen.height / 2 + 3}; }

CellPos Play::MiddleOfItem(int index) const {
    // The lower left corner of the picture. For one of 3 x 7 at (4, 51) the middle is (5, 54).
    const CellPos corner = Bag().CellOf(Bag().my_item[index].xy);
    const Extent size = PictureSize(*Bag().my_item[index].item);
    return {corner.x + size.width / 2, corner.y + size.height / 2};
}

CellPos Play::MiddleOfSlot(int slot) const {
    // Halfway between the slot's borders, so with borders at 46 and 50 this is column 48. The slot
    // must be below bar_count.
    return {(game->bar_x[slot] + game->bar_x[slot + 1]) / 2, (game->bar_bottom + game->bar_top) / 2};
}

CellPos Play::CellOfKey(int code) const {
    for (int y = 0; y < kKeybHeight; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (const KeyCap* cap = keyb.HitTest(x, y, game->keyb_size).cap; cap && cap->code == code)
                return {game->keyb_pos[0] + x, game->keyb_pos[1] + y};
    // Marks the test as failed but lets it go on with cell (0, 0).
    ADD_FAILURE() << "the keyboard has no " << caps[code];
    return {};
}
