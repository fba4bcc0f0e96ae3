// The inventory on the screen: the size of its items, the place of its panel, and scrolling.
#include <algorithm>

#include "engine/inventory/inventory.h"

Sprite* inventory_sprite = nullptr;

namespace {

// The margins of the panel's picture around the window in which the grid shows, in cells.
constexpr int kLeftMargin = 4;
constexpr int kRightMargin = 4;
constexpr int kBottomMargin = 8;
constexpr int kTopMargin = 6;

// Rows count upwards, so the rows of the grid that lie hidden under the window are subtracted.
// Raising `scroll` by 1 hides one row fewer there and moves the items up by one.
CellPos CellAtScroll(const Inventory& inventory, Inventory::Place xy, int scroll) {
    const int hidden_below = kFullPanelHeight - inventory.height - scroll;
    return {inventory.left + kLeftMargin + kCellsPerUnit * xy[0],
            inventory.bottom + kBottomMargin - hidden_below + kCellsPerUnit * xy[1]};
}

/// The scroll that brings the focused item up to `rows` nearer to being in view, with a row to spare.
int ScrollTowardsFocus(const Inventory& inventory, int rows) {
    // `focus` must be the index of a held item, which is why UpdateScroll stops tracking when
    // there are none.
    const Inventory::MyItem& focused = inventory.my_item[inventory.focus];
    const int item_bottom = CellAtScroll(inventory, focused.xy, inventory.scroll).y;
    const int item_top = item_bottom + PictureSize(*focused.item).height;
    // The lowest row in view is `grid_bottom` + 1, so aiming for + 2 leaves the spare row. With
    // `rows` at 2, an item 3 rows short of that moves by 2 now and by 1 on the next call.
    const int too_low = inventory.grid_bottom + 2 - item_bottom;
    const int too_high = item_top - inventory.grid_top + 1;
    return inventory.scroll + std::clamp(too_low, 0, rows) - std::clamp(too_high, 0, rows);
}

}  // namespace

const Sprite::Frame* ItemPicture(const Item& item) { return GetSpriteFrame(item.proto->sprite_2d, 0, 0); }

Extent PictureSize(const Item& item) {
    const Sprite::Frame* picture = ItemPicture(item);
    return picture ? Extent{picture->width, picture->height} : Extent{0, 0};
}

// The division rounds down: a picture one cell short of two units takes 2, and one two cells short
// takes 1.
Extent Footprint(const Item& item) {
    // One more row and column are for the line between two items.
    const Extent size = PictureSize(item);
    return {(size.width + 1) / kCellsPerUnit, (size.height + 1) / kCellsPerUnit};
}

void Inventory::UpdateLayout(int /*w*/, int h, int slide) {
    const Sprite::Frame* picture = GetSpriteFrame(inventory_sprite, 0, 0);
    // A missing picture counts as 0 high, which the clamp raises to `kPanelPictureHeight`.
    const int least_height = std::clamp(picture ? picture->height : 0, kPanelPictureHeight, max_height);
    height = std::clamp(h - kButtonRows, least_height, max_height);
    max_scroll = max_height - height;

    const int extra_rows = height - least_height;
    // Five extra rows make the three parts 3, 3 and 2: one each, one more from 5 / 3, and the
    // remainder of 2 spread over the first parts.
    for (int i = 0; i < 3; ++i) stretch[i] = 1 + extra_rows / 3 + (i < extra_rows % 3);

    left = slide - width;
    bottom = (h - kButtonRows - height) / 2;
    // The four grid limits lie just outside the window: its first column is `grid_left` + 1 and
    // its last is `grid_right` - 1.
    grid_left = left + kLeftMargin - 1;
    grid_right = left + width - kRightMargin;
    grid_bottom = bottom + kBottomMargin - 1;
    grid_top = bottom + height - kTopMargin;
}

void Inventory::UpdateScroll(int rows) {
    if (my_items == 0) track_focus = false;
    if (track_focus) {
        // Setting the target too keeps the view from gliding back to an old one when tracking
        // ends.
        scroll = scroll_to = ScrollTowardsFocus(*this, rows);
    } else {
        scroll_to = std::clamp(scroll_to, 0, max_scroll);
        scroll += std::clamp(scroll_to - scroll, -rows, rows);
    }
    // UpdateLayout lowers `max_scroll` when the panel grows, so the old scroll may now be too far.
    scroll = std::clamp(scroll, 0, max_scroll);
}

CellPos Inventory::CellOf(Place xy) const { return CellAtScroll(*this, xy, std::clamp(scroll, 0, max_scroll)); }

int Inventory::ItemAt(CellPos cell) const {
    if (!GridContains(cell)) return -1;
    for (int i = 0; i < my_items; ++i) {
        const CellPos corner = CellOf(my_item[i].xy);
        const Extent size = PictureSize(*my_item[i].item);
        // This tests the picture, not the footprint, so the line between two items hits neither.
        if (cell.x >= corner.x && cell.x < corner.x + size.width && cell.y >= corner.y &&
            cell.y < corner.y + size.height)
            return i;
    }
    return -1;
}

Inventory::Place Inventory::PlaceUnder(CellPos cell, const Item& item) const {
    const auto nearest_unit = [](int cells, int last) {
        // Half a unit is added to round to the nearest one. `last` keeps the item's far edge
        // inside the grid.
        return std::min(std::max(0, (cells + kCellsPerUnit / 2) / kCellsPerUnit), last);
    };
    const CellPos origin = CellOf({0, 0});
    const Extent size = PictureSize(item);
    const Extent units = Footprint(item);
    return {nearest_unit(cell.x - size.width / 2 - origin.x, kGridColumns - units.width),
            nearest_unit(cell.y - size.height / 2 - origin.y, kGridRows - units.height)};
}
