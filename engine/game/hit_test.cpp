// What the last frame showed under a pointer.
#include <algorithm>

#include "engine/game/internal/input.h"
#include "engine/sprite/sprite.h"

namespace {

/// Cells are kept this near to the frame, so that no sum of a few of them overflows.
constexpr int64_t kFarthestCell = 1 << 24;

// The anchor cell counts as well as the box, since the tail is drawn outside the border; the
// border's own cells count too.
bool TalkBoxContains(const TalkBox& box, CellPos anchor, CellPos cell) {
    const TalkBox::Border border = box.BorderAt(anchor.x, anchor.y);
    const bool on_tail = cell.x == anchor.x && cell.y == anchor.y;
    return on_tail ||
           (cell.x >= border.left && cell.x <= border.right && cell.y >= border.bottom && cell.y <= border.top);
}

/// The cell at which the scene shows the player's feet.
CellPos PlayerCell(const Game& game) { return {game.inventory_slide / 2 + game.render_w / 2, game.render_h / 2}; }

// The angle is taken relative to the view, so turning the camera alone can change which cells are
// hit. Without a sprite or a frame nothing is hit.
bool PlayerSpriteCovers(const Game& game, CellPos cell) {
    const Human& human = game.human;
    if (!human.sprite) return false;
    const int angle = GetSpriteAngle(human.sprite, human.dir - game.yaw);
    const Sprite::Frame* frame = GetSpriteFrame(human.sprite, human.anim, human.frame, angle);
    if (!frame) return false;

    const CellPos feet = PlayerCell(game);
    // Moves the cell into the frame's own coordinates, where `ref` is halved to give whole cells.
    // With the feet at column 40 and a `ref[0]` of 10, column 38 becomes 3.
    const int x = cell.x - feet.x + frame->ref[0] / 2;
    const int y = cell.y - feet.y + frame->ref[1] / 2;
    if (x < 0 || x >= frame->width || y < 0 || y >= frame->height) return false;
    // A cell inside the frame's rectangle that shows no quarter is not a hit.
    return ShownQuarters(frame->cells[y * frame->width + x]) != 0;
}

}  // namespace

CellPos CellAt(const Game& game, std::array<int, 2> pixel) {
    const auto cell = [](int64_t half_pixels_from_centre, int64_t cells, int64_t cell_size) {
        const int64_t index = (half_pixels_from_centre + cells * cell_size) / (2 * cell_size);
        return static_cast<int>(std::clamp(index, -kFarthestCell, kFarthestCell));
    };
    // Doubling keeps the centre of an odd-sized window integral. The y axis is flipped, and its -1
    // keeps the top pixel in the grid: with 600 pixels and 60 rows of 10, pixel 0 gives 1199 / 20
    // = 59, not 60.
    return {cell(int64_t{2} * pixel[0] - game.win_w, game.render_w, game.font_w),
            cell(game.win_h - 1 - int64_t{2} * pixel[1], game.render_h, game.font_h)};
}

void Game::ScreenToCell(int xy[2]) const {
    const CellPos cell = CellAt(*this, {xy[0], xy[1]});
    xy[0] = cell.x;
    xy[1] = cell.y;
}

CellPos TalkBoxAnchor(const Game& game) {
    const CellPos feet = PlayerCell(game);
    return {feet.x, feet.y + kTalkBoxRise};
}

bool PlayerHit(const Game* game, int x, int y) {
    const CellPos cell = CellAt(*game, {x, y});
    const auto& box = game->human.talk_box;
    return (box && TalkBoxContains(*box, TalkBoxAnchor(*game), cell)) || PlayerSpriteCovers(*game, cell);
}

// Compares pointers without following them, so an item that has gone since the last frame can
// still be looked up.
int BarSlotOf(const Game& game, const Item* item) {
    for (int slot = 0; slot < game.bar_count; ++slot)
        if (game.bar_items[slot] == item) return slot;
    return -1;
}

// The lines left and right of a slot belong to no slot, while the rows at `bar_bottom` and
// `bar_top` count. The -1 of BarSlotOf must be ruled out first, as `slot` indexes `bar_x`
// unchecked.
bool BarSlotContains(const Game& game, int slot, CellPos cell) {
    return cell.x > game.bar_x[slot] && cell.x < game.bar_x[slot + 1] && cell.y >= game.bar_bottom &&
           cell.y <= game.bar_top;
}
