// What a player carries: items arranged on a grid of 8 x 20 units, and the layout of the panel that shows them.
//
// A place is the lower left unit of an item, with row 0 at the bottom of the grid. On the screen a unit is 4 x 4 cells,
// and an item covers as many units as its picture needs. The panel is usually lower than the grid, which then scrolls.
//
// Items come from the host's `world` and go back to it. While they are here the inventory owns them.
#pragma once

#include <array>
#include <bitset>
#include <optional>

#include "engine/sprite/sprite.h"
#include "engine/world/item.h"

constexpr int kGridColumns = 8;
constexpr int kGridRows = 20;
constexpr int kMaxItems = kGridColumns * kGridRows;
constexpr int kCellsPerUnit = 4;

constexpr int kPanelWidth = 39;
/// The rows of the panel's picture: the least that the panel can be high.
constexpr int kPanelPictureHeight = 35;
/// The height at which the panel shows the whole grid.
constexpr int kFullPanelHeight = 93;
/// The rows at the top of a frame that the panel leaves to the corner buttons.
constexpr int kButtonRows = 6;

/// The panel's picture; null until the game's sprites are loaded, or when its file is missing.
extern Sprite* inventory_sprite;

/// A cell of the frame: columns count from the left, rows from the bottom.
struct CellPos {
    int x, y;
};

/// A width and a height, in cells or in units.
struct Extent {
    int width, height;
};

/// The picture that stands for `item` in the interface; null when its file is missing.
const Sprite::Frame* ItemPicture(const Item& item);
/// The size of that picture in cells; 0 x 0 without one.
Extent PictureSize(const Item& item);
/// The units that `item` covers.
Extent Footprint(const Item& item);

struct Inventory {
    using Place = std::array<int, 2>;

    struct MyItem {
        Item* item = nullptr;
        Place xy = {};
        int story_id = 0;     ///< Of the instance that it was taken from, and of the one that it becomes again.
        bool in_use = false;  ///< Equipped or worn.
    };

    bool track_focus = false;  ///< Scroll so that the focused item stays in view.
    int scroll = 0;            ///< In rows, from 0 (the top of the grid shows) to `max_scroll`.
    int scroll_to = 0;         ///< Where `scroll` is heading while it does not track the focus.
    int focus = 0;             ///< An index into `my_item` while there are items.

    /// From here to `grid_top`: the panel, in cells of the frame, as UpdateLayout last placed it.
    int width = kPanelWidth;
    int height = 0;
    int max_height = kFullPanelHeight;
    int max_scroll = 0;
    std::array<int, 3> stretch = {};  ///< How often each of the picture's three stretchable rows is drawn.
    int left = 0;
    int bottom = 0;
    int grid_left = 0, grid_bottom = 0, grid_right = 0, grid_top = 0;  ///< The cells just outside the grid's window.

    std::bitset<kMaxItems> grid;  ///< Bit x + 8y is set while unit (x, y) is covered.
    int my_items = 0;
    std::array<MyItem, kMaxItems> my_item;  ///< In the order in which they were taken.

    // The panel

    /// Places the panel in a frame of w x h cells, with `slide` of its columns inside the left edge.
    void UpdateLayout(int w, int h, int slide);
    /// Scrolls by at most `rows` towards the focused item or towards `scroll_to`.
    void UpdateScroll(int rows);

    bool SpansRow(int y) const { return y >= bottom && y < bottom + height; }
    bool PanelContains(CellPos cell) const { return cell.x >= left && cell.x < left + width && SpansRow(cell.y); }
    bool GridContains(CellPos cell) const {
        return cell.x > grid_left && cell.x < grid_right && cell.y > grid_bottom && cell.y < grid_top;
    }
    /// Where the picture of an item at `xy` has its lower left cell, in view or not.
    CellPos CellOf(Place xy) const;
    /// The index of the item whose picture shows at `cell`, or -1.
    int ItemAt(CellPos cell) const;
    /// The place, free or not, at which `item` would have its middle nearest to `cell`.
    Place PlaceUnder(CellPos cell, const Item& item) const;

    // The focus

    void SetFocus(int index) { focus = index; }
    /// Moves the focus to the nearest item in one of the four directions, if there is one. Up is dy > 0.
    void FocusNext(int dx, int dy);

    // The items

    /// Whether `item` fits at `xy`. The units of `ignored`, one of `my_item`, count as free.
    bool Fits(const Item& item, Place xy, const MyItem* ignored = nullptr) const;
    /// The highest, then leftmost, place at which `item` fits.
    std::optional<Place> FindPlace(const Item& item) const;

    /// Takes `item` out of the world, to a place where it fits, and focuses it. With kMaxItems items here it stays
    /// where it is. Always true.
    bool InsertItem(Item* item, Place xy);
    /// Lays an item into the world at `pos`, or destroys it when that is null. Later items move down. Always true.
    bool RemoveItem(int index, const float pos[3], float yaw);
    /// Moves an item to a place where it fits.
    void MoveItem(int index, Place xy);

private:
    void ScrollToFocus();
};
