/*
 * Allocates items, and on destruction deletes the instance before the item it points at.
 */
#include "engine/world/item.h"

#include "engine/world/world.h"

const ItemProto* item_proto_lib = nullptr;

Item* CreateItem() { return new Item{}; }

void DestroyItem(Item* item) {
    if (!item) return;
    DeleteInst(item->inst);
    delete item;
}
