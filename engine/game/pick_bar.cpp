// The row of items within the player's reach, below the player.
#include <algorithm>

#include "engine/game/internal/canvas.h"
#include "engine/game/internal/input.h"
#include "engine/game/internal/overlays.h"
#include "engine/render/render.h"

namespace {

// LayOutBar adds slots without checking for a full bar, so the list of nearby items must not be
// longer than `bar_items`.
static_assert(kMaxNearbyItems <= kMaxBarItems);

/// The rows that stay free between the player's feet and the tallest possible bar.
constexpr int kGapBelowPlayer = 2;

/// Takes the nearest items that fit side by side, and places the lines around them.
void LayOutBar(Game& game, CellGrid grid) {
    int width = 0;  // Of the pictures, and of a line after each.
    int height = 0;
    for (Item** nearby = GetNearbyItems(game.renderer); *nearby; ++nearby) {
        const Sprite::Frame* picture = ItemPicture(**nearby);
        if (!picture) continue;
        // The line before the first picture is not in `width`, hence >= and not >. In 20 columns,
        // pictures of 9 and 8 just fit with their three lines. The first that does not fit ends
        // the bar, even if a narrower one follows.
        if (width + picture->width + 1 >= grid.width - game.inventory_slide) break;
        width += picture->width + 1;
        height = std::max(height, picture->height);
        game.bar_items[game.bar_count++] = *nearby;
    }

    // Centres the bar in the columns that the inventory leaves free. With 80 columns, no inventory
    // and pictures of 9 and 8, `width` is 19 and the lines stand at 31, 41 and 50.
    game.bar_x[0] = game.inventory_slide / 2 + (grid.width - (width - 1)) / 2;
    for (int slot = 0; slot < game.bar_count; ++slot)
        game.bar_x[slot + 1] = game.bar_x[slot] + PictureSize(*game.bar_items[slot]).width + 1;

    // Rows count upwards. With 40 rows `room` is 18, so a height of 6 gives a top line at 12 and a
    // bottom line at 5, with rows 6 to 11 between them.
    const int room = grid.height / 2 - kGapBelowPlayer;
    game.bar_top = room - (room - height) / 2;
    game.bar_bottom = game.bar_top - height - 1;
}

void PaintLines(const Game& game, CellGrid grid) {
    const auto lines = std::span(game.bar_x).first(game.bar_count + 1);
    for (int x = lines.front(); x <= lines.back(); ++x) {
        const int along = ArmsAlong(x, lines.front(), lines.back());
        const bool upright = std::find(lines.begin(), lines.end(), x) != lines.end();
        PutOver(grid, x, game.bar_top, kBlack, LineGlyph(along | (upright ? kArmDown : 0)));
        PutOver(grid, x, game.bar_bottom, kBlack, LineGlyph(along | (upright ? kArmUp : 0)));
    }
    for (const int x : lines)
        for (int y = game.bar_bottom + 1; y < game.bar_top; ++y) PutOver(grid, x, y, kBlack, LineGlyph(kArmsUpright));
}

uint8_t DigitOf(int slot) { return static_cast<uint8_t>('1' + slot); }

void PaintSlot(const Game& game, CellGrid grid, int slot) {
    const Sprite::Frame& picture = *ItemPicture(*game.bar_items[slot]);
    const int x = game.bar_x[slot] + 1;
    const int inner_height = game.bar_top - game.bar_bottom - 1;
    // Centres a lower picture between the lines: with these at 12 and 5, one of 4 rows starts at
    // row 7 and leaves a row free on either side.
    BlitSprite(grid, &picture, x, game.bar_top - (picture.height + inner_height) / 2);
    PutCell(grid, x + picture.width / 2, game.bar_bottom, {kWhite, kBlack, DigitOf(slot)});
}

}  // namespace

void PaintPickBar(Game& game, CellGrid grid) {
    // Reset before the early return, so that an open talk box leaves no slots from the last frame.
    game.bar_count = 0;
    if (game.human.talk_box) return;
    LayOutBar(game, grid);
    if (game.bar_count == 0) return;

    PaintLines(game, grid);
    const Contact* drag = FindContact(game, CONTACT_BAR_DRAG);
    for (int slot = 0; slot < game.bar_count; ++slot) {
        if (drag && drag->item == game.bar_items[slot]) continue;
        // A digit is acted on while painting, because the layout just made decides which item it
        // stands for. The slot of a dragged item is skipped above, so its digit picks nothing.
        if (game.input.pending_char == DigitOf(slot)) game.PickItem(game.bar_items[slot]);
        PaintSlot(game, grid, slot);
    }
}
