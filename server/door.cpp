#include "server/internal/door.h"

bool LetIn(Door& door, uint32_t address, uint64_t now_us) {
    // For an address without an owed entry: the entry that is, or will be, made up soonest.
    int spare = -1;
    for (int i = 0; i < door.used; ++i) {
        Budget& budget = door.budgets[i];
        // An entry is given only to an address without an owed one, so this is its only one.
        if (budget.made_up_at_us > now_us && door.addresses[i] == address) return Spend(budget, door.allowance, now_us);
        if (spare < 0 || budget.made_up_at_us < door.budgets[spare].made_up_at_us) spare = i;
    }
    const bool is_owed = spare >= 0 && door.budgets[spare].made_up_at_us > now_us;
    if ((spare < 0 || is_owed) && door.used < kDoorAddresses) spare = door.used++;
    door.addresses[spare] = address;
    door.budgets[spare] = {};
    return Spend(door.budgets[spare], door.allowance, now_us);
}
