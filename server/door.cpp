#include "server/internal/door.h"

bool LetIn(Door& door, uint32_t address, uint64_t now_us) {
    int free = -1;
    for (int i = 0; i < door.used; ++i) {
        if (door.budgets[i].made_up_at_us <= now_us) {
            if (free < 0) free = i;
        } else if (door.addresses[i] == address) {
            // An entry is given only to an address without a taken one, so this is its only one.
            return Spend(door.budgets[i], door.allowance, now_us);
        }
    }
    if (free < 0 && door.used < kDoorAddresses) free = door.used++;
    if (free < 0) return false;
    door.addresses[free] = address;
    door.budgets[free] = {};
    return Spend(door.budgets[free], door.allowance, now_us);
}
