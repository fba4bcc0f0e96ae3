// An item on its way under a pointer: where it would land, and how that is shown.
#include <algorithm>
#include <string_view>

#include "engine/game/internal/canvas.h"
#include "engine/game/internal/input.h"
#include "engine/game/internal/overlays.h"

namespace {

// \021 points left, to the panel, and \037 down, to the ground.
constexpr std::string_view kPickLabel = "\021PICK";
constexpr std::string_view kDropLabel = "DROP\037";

/// Writes a label under the picture of the dragged item.
void PaintLabel(CellGrid grid, CellPos pointer, const Item& item, std::string_view label) {
    int x = pointer.x - static_cast<int>(label.size()) / 2;
    // PaintDraggedItem starts the picture at pointer.y - height / 2, and the label goes one row
    // below that. With the pointer at row 20 and a picture 5 rows high, the picture starts at row
    // 18 and the label is at row 17.
    const int y = pointer.y - PictureSize(item).height / 2 - 1;
    for (const char glyph : label) PutOver(grid, x++, y, kWhite, glyph);
}

void HighlightPlace(CellGrid grid, const Inventory& inventory, const Item& item, Inventory::Place place) {
    const CellPos corner = inventory.CellOf(place);
    const Extent units = Footprint(item);
    // The loops stop one cell short of the footprint, where the line between neighbours runs. A
    // place that fits may be partly scrolled out of sight, hence the test of `y` against the
    // window.
    for (int y = corner.y; y < corner.y + kCellsPerUnit * units.height - 1; ++y)
        for (int x = corner.x; x < corner.x + kCellsPerUnit * units.width - 1; ++x)
            if (y > inventory.grid_bottom && y < inventory.grid_top && grid.Contains(x, y)) grid.At(x, y).fg = kYellow;
}

/// The entry whose units a dragged item would leave free, or null. A stack that is dragged with another button than
/// the left one cannot overlap itself.
const Inventory::MyItem* Vacated(const Inventory& inventory, const Contact& contact) {
    const bool whole = contact.button == Contact::kLeftButton || contact.item->count == 1;
    return contact.action == CONTACT_INV_DRAG && whole ? &inventory.my_item[contact.index] : nullptr;
}

}  // namespace

// True when letting go here would put the item somewhere: in free units of the grid, or on the
// ground if it came from the inventory. `xy` may be null, and so may `out`, in which case nothing
// is painted.
bool Game::CheckDrop(int id, int xy[2], AnsiCell* out, int w, int h) const {
    const Contact& contact = input.contact[id];
    if (!contact.DragsItem()) return false;
    const Item& item = *contact.item;
    const CellPos pointer = CellAt(*this, contact.pos);
    const CellGrid grid = out ? CellGrid{out, w, h} : CellGrid{};
    const auto report = [xy](Inventory::Place place) {
        if (xy) std::copy(place.begin(), place.end(), xy);
    };

    if (inventory.GridContains(pointer)) {
        const Inventory::Place place = inventory.PlaceUnder(pointer, item);
        report(place);
        // `xy` has been filled in by now, so a caller gets the place even when the item does not
        // fit there.
        if (!inventory.Fits(item, place, Vacated(inventory, contact))) return false;
        HighlightPlace(grid, inventory, item, place);
        return true;
    }
    if (inventory.PanelContains(pointer)) return false;
    // An item from the pick bar still lies in the world, so outside the panel there is nothing to
    // drop. The label only hints at what dragging it to the panel would do.
    if (contact.action == CONTACT_BAR_DRAG) {
        PaintLabel(grid, pointer, item, kPickLabel);
        return false;
    }
    report(kOnTheGround);
    if (!inventory.my_item[contact.index].in_use) PaintLabel(grid, pointer, item, kDropLabel);
    return true;
}

void PaintDraggedItem(const Game& game, CellGrid grid) {
    const Inventory& inventory = game.inventory;
    for (const Contact& contact : game.input.contact) {
        const bool from_panel = contact.action == CONTACT_INV_DRAG && game.inventory_slide > 0;
        const bool from_bar = contact.action == CONTACT_BAR_DRAG && BarSlotOf(game, contact.item) >= 0;
        if (!from_panel && !from_bar) continue;

        const CellPos pointer = CellAt(game, contact.pos);
        const Extent size = PictureSize(*contact.item);
        int x = pointer.x - size.width / 2;
        int y = pointer.y - size.height / 2;
        // The picture of an item in use stays within the panel, however far the pointer goes. For
        // a panel at column 0 that is 40 wide and a picture 5 wide, `x` stays within 0..35.
        if (from_panel && inventory.my_item[contact.index].in_use) {
            x = std::min(std::max(x, inventory.left), inventory.left + inventory.width - size.width);
            y = std::min(std::max(y, inventory.bottom), inventory.bottom + inventory.height - size.height);
        }
        BlitSprite(grid, ItemPicture(*contact.item), x, y);
    }
}
