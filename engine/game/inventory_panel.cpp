// The panel that slides in from the left and shows the inventory.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/game/internal/canvas.h"
#include "engine/game/internal/input.h"
#include "engine/game/internal/overlays.h"

namespace {

/// The picture is four bands of this many rows, with a stretchable row between each two.
constexpr int kBandRows = 8;

constexpr uint8_t kGlyphDot = 0xF9;
constexpr AnsiCell kItemFill = {kBlack, PaletteIndex(3, 2, 0), ' '};
constexpr AnsiCell kEquippedFill = {kYellow, PaletteIndex(5, 1, 0), kGlyphDot};

/// The time in which something consumed rises by a row.
constexpr uint64_t kConsumeRowUs = 50'000;

/// {x0, y0, x1, y1}, as the painters take it.
using Clip = std::array<int, 4>;

/// The window in which items show. It has one column more than a pointer can reach.
Clip ItemClip(const Inventory& inventory) {
    return {inventory.grid_left + 1, inventory.grid_bottom + 1, inventory.grid_right + 1, inventory.grid_top};
}

/// The lines around the items may lie just outside that window.
Clip OutlineClip(const Inventory& inventory) {
    const auto [x0, y0, x1, y1] = ItemClip(inventory);
    return {x0 - 1, y0 - 1, x1 + 1, y1 + 1};
}

/// What shows of the rectangle at `corner`.
Clip VisiblePart(const Inventory& inventory, CellPos corner, Extent size) {
    const auto [x0, y0, x1, y1] = ItemClip(inventory);
    return {std::max(x0, corner.x), std::max(y0, corner.y), std::min(x1, corner.x + size.width),
            std::min(y1, corner.y + size.height)};
}

void PaintBackdrop(const Inventory& inventory, CellGrid grid) {
    const Sprite::Frame* picture = GetSpriteFrame(inventory_sprite, 0, 0);
    int y = inventory.bottom;
    int source_row = 0;
    const auto stack = [&](int rows, int times) {
        const Clip source = {0, source_row, kPanelWidth, source_row + rows};
        for (int i = 0; i < times; ++i, y += rows) BlitSprite(grid, picture, inventory.left, y, source.data(), true);
        source_row += rows;
    };
    stack(kBandRows, 1);
    for (const int times : inventory.stretch) {
        stack(1, times);
        stack(kBandRows, 1);
    }
}

void PaintConsumed(Game& game, CellGrid grid, uint64_t now) {
    for (int i = 0; i < game.consume_count;) {
        const ConsumeAnim& consumed = game.consume[i];
        const Sprite::Frame* picture = GetSpriteFrame(consumed.sprite, 0, 0);
        const uint64_t risen = (now - consumed.stamp) / kConsumeRowUs;
        if (!picture || risen >= static_cast<uint64_t>(picture->height)) {
            FinishConsuming(game, i);
            continue;
        }
        const CellPos corner = game.inventory.CellOf(consumed.xy);
        const Clip clip = VisiblePart(game.inventory, corner, {picture->width, picture->height});
        BlitSprite(grid, picture, corner.x, corner.y + static_cast<int>(risen), clip.data());
        ++i;
    }
}

/// An item that is being dragged leaves only its background behind.
void PaintItem(const Inventory& inventory, CellGrid grid, const Inventory::MyItem& mine, bool dragged) {
    const CellPos corner = inventory.CellOf(mine.xy);
    const Clip clip = VisiblePart(inventory, corner, PictureSize(*mine.item));
    FillRect(grid, clip[0], clip[1], clip[2] - clip[0], clip[3] - clip[1], mine.in_use ? kEquippedFill : kItemFill);
    if (!dragged) BlitSprite(grid, ItemPicture(*mine.item), corner.x, corner.y, clip.data());
}

void PaintOutline(const Inventory& inventory, CellGrid grid, const Inventory::MyItem& mine, bool focused) {
    const CellPos corner = inventory.CellOf(mine.xy);
    const Extent size = PictureSize(*mine.item);
    PaintFrame(grid, corner.x - 1, corner.y - 1, size.width + 2, size.height + 2, OutlineClip(inventory).data(),
               focused ? kWhite : kBlack, kTransparent, !focused);
}

/// Writes an item's name below the grid, in the colours that the panel has there.
void PaintCaption(const Inventory& inventory, CellGrid grid, std::string_view caption) {
    int x = inventory.grid_left + 1;
    const int y = inventory.grid_bottom - 1;
    for (const char glyph : caption) {
        if (grid.Contains(x, y)) grid.At(x, y).gl = glyph;
        ++x;
    }
}

void PaintItems(const Inventory& inventory, CellGrid grid, const Contact* drag) {
    if (inventory.my_items == 0) return;
    for (int i = 0; i < inventory.my_items; ++i) {
        PaintItem(inventory, grid, inventory.my_item[i], drag && drag->index == i);
        if (i != inventory.focus) PaintOutline(inventory, grid, inventory.my_item[i], false);
    }
    const Inventory::MyItem& focused = inventory.my_item[inventory.focus];
    PaintOutline(inventory, grid, focused, true);
    PaintCaption(inventory, grid, focused.item->proto->desc);
}

/// Marks an edge of the grid's window beyond which there is more.
void PaintScrollMark(const Inventory& inventory, CellGrid grid, int y) {
    for (int x = inventory.grid_left; x <= inventory.grid_right; ++x) {
        if (!grid.Contains(x, y)) continue;
        grid.At(x, y).fg = kBlack;
        grid.At(x, y).gl = LineGlyph(kArmsAcross);
    }
}

}  // namespace

void PaintInventoryPanel(Game& game, CellGrid grid, uint64_t now, int steps) {
    Inventory& inventory = game.inventory;
    inventory.UpdateLayout(grid.width, grid.height, game.inventory_slide);
    if (game.inventory_slide == 0) return;
    inventory.UpdateScroll(steps);

    PaintBackdrop(inventory, grid);
    if (game.show_inventory)
        for (int id = 0; id < kContacts; ++id) game.CheckDrop(id, nullptr, grid.cells, grid.width, grid.height);
    PaintConsumed(game, grid, now);
    PaintItems(inventory, grid, FindContact(game, CONTACT_INV_DRAG));
    if (inventory.scroll > 0) PaintScrollMark(inventory, grid, inventory.grid_top);
    if (inventory.scroll < inventory.max_scroll) PaintScrollMark(inventory, grid, inventory.grid_bottom);
}
