// The items of an inventory: where they fit, how they come and go, and which of them has the focus.
#include "engine/inventory/inventory.h"

#include <algorithm>

#include "base/assertion.h"
#include "engine/host/host.h"
#include "engine/world/world.h"

namespace {

using Units = std::bitset<kMaxItems>;

/// The units that `item` covers at `xy`, where it must lie inside the grid.
Units UnitsOf(const Item& item, Inventory::Place xy) {
    const Extent size = Footprint(item);
    Units units;
    for (int y = xy[1]; y < xy[1] + size.height; ++y)
        for (int x = xy[0]; x < xy[0] + size.width; ++x) units[x + kGridColumns * y] = true;
    return units;
}

Units UnitsOf(const Inventory::MyItem& mine) { return UnitsOf(*mine.item, mine.xy); }

/// What an item covers along one axis, in half units so that its middle is a whole number.
struct Span {
    int low, high;

    int Middle() const { return (low + high) / 2; }
    int DistanceTo(int point) const { return std::clamp(point, low, high) - point; }
};

Span SpanOf(const Inventory::MyItem& mine, int axis) {
    const Extent size = Footprint(*mine.item);
    return {2 * mine.xy[axis], 2 * (mine.xy[axis] + (axis == 0 ? size.width : size.height))};
}

/// How far the focus would jump from one item to another when it moves along `axis`, forwards or backwards. Lying off
/// to the side counts more than lying ahead. Nothing when `to` does not lie in that direction.
std::optional<int> JumpCost(const Inventory::MyItem& from, const Inventory::MyItem& to, int axis, bool forwards) {
    const Span start = SpanOf(from, axis);
    const Span goal = SpanOf(to, axis);
    const int gap = forwards ? goal.low - start.high : start.low - goal.high;
    if (gap < 0) return std::nullopt;

    const Span from_side = SpanOf(from, 1 - axis);
    const Span to_side = SpanOf(to, 1 - axis);
    const int aside = 2 * to_side.DistanceTo(from_side.Middle());
    const int off_centre = std::clamp(to_side.Middle(), from_side.low, from_side.high) - from_side.Middle();
    return gap * gap + aside * aside + off_centre * off_centre;
}

}  // namespace

void Inventory::FocusNext(int dx, int dy) {
    if (focus < 0 || my_items < 2 || (dx == 0) == (dy == 0)) return;

    int best = -1;
    int best_cost = 0;
    for (int i = 0; i < my_items; ++i) {
        if (i == focus) continue;
        const std::optional<int> cost = JumpCost(my_item[focus], my_item[i], dx != 0 ? 0 : 1, dx + dy > 0);
        if (cost && (best < 0 || *cost < best_cost)) {
            best = i;
            best_cost = *cost;
        }
    }
    if (best < 0) return;
    focus = best;
    ScrollToFocus();
}

bool Inventory::Fits(const Item& item, Place xy, const MyItem* ignored) const {
    const Extent size = Footprint(item);
    if (xy[0] < 0 || xy[1] < 0 || xy[0] + size.width > kGridColumns || xy[1] + size.height > kGridRows) return false;
    const Units taken = ignored ? grid & ~UnitsOf(*ignored) : grid;
    return (taken & UnitsOf(item, xy)).none();
}

std::optional<Inventory::Place> Inventory::FindPlace(const Item& item) const {
    const Extent size = Footprint(item);
    for (int y = kGridRows - size.height; y >= 0; --y)
        for (int x = 0; x <= kGridColumns - size.width; ++x)
            if (Fits(item, {x, y})) return Place{x, y};
    return std::nullopt;
}

bool Inventory::InsertItem(Item* item, Place xy) {
    ASSERT(item && item->inst && item->purpose == Item::WORLD);
    ASSERT(Fits(*item, xy));
    if (my_items < kMaxItems) {
        my_item[my_items] = {.item = item, .xy = xy, .story_id = GetInstStoryID(item->inst)};
        DeleteInst(item->inst);
        item->inst = nullptr;
        item->purpose = Item::OWNED;
        grid |= UnitsOf(*item, xy);
        focus = my_items++;
    }
    ScrollToFocus();
    return true;
}

bool Inventory::RemoveItem(int index, const float pos[3], float yaw) {
    ASSERT(index >= 0 && index < my_items && my_item[index].item && my_item[index].item->purpose == Item::OWNED &&
           !my_item[index].item->inst);
    grid &= ~UnitsOf(my_item[index]);

    Item* item = my_item[index].item;
    if (pos) {
        item->purpose = Item::WORLD;
        item->inst = CreateInst(world, item, kLiveInstFlags, pos, yaw, my_item[index].story_id);
        ASSERT(item->inst);
        AttachInst(world, item->inst);
    } else {
        DestroyItem(item);
    }

    std::shift_left(my_item.begin() + index, my_item.begin() + my_items, 1);
    my_item[--my_items] = {};
    if (index < focus || focus == my_items) --focus;
    ScrollToFocus();
    return true;
}

void Inventory::MoveItem(int index, Place xy) {
    MyItem& mine = my_item[index];
    ASSERT(Fits(*mine.item, xy, &mine));
    grid &= ~UnitsOf(mine);
    mine.xy = xy;
    grid |= UnitsOf(mine);
}

void Inventory::ScrollToFocus() {
    track_focus = true;
    scroll_to = scroll;
}
