/*
 * Checks the shape of the tree that RebuildWorld makes and the links, boxes and counts that must
 * hold after any change to it. Draw turns a tree into a short string for exact comparison, while
 * CheckWorld walks the loose list and the tree and compares what it finds with the caller's own
 * list. The random test runs CheckWorld after every step, and the last one looks at the depth of
 * trees whose boxes offer no sensible split.
 */
#include <algorithm>
#include <set>
#include <string>

#include "engine/world/internal/structures.h"
#include "world_fixture.h"

namespace {

using Tree = WorldScene;

/// A subtree with its instances as letters in order of `named`: (first second own) for a node, [list] for a leaf.
std::string Draw(const BSP* element, const std::vector<Inst*>& named) {
    // An empty slot is drawn as well, since detaching can leave a node with one child.
    if (!element) return "-";
    if (element->type == BSP::BSP_TYPE_INST)
        return {static_cast<char>('a' + (std::find(named.begin(), named.end(), element) - named.begin()))};
    const auto* group = static_cast<const BSPGroup*>(element);
    const bool leaf = group->type == BSP::BSP_TYPE_LEAF;
    std::string members = leaf ? "" : Draw(group->child[0], named) + Draw(group->child[1], named);
    for (const Inst* inst = group->head; inst; inst = inst->next) members += Draw(inst, named);
    return leaf ? '[' + members + ']' : '(' + members + ')';
}

// Both ends are covered: the first instance must have no predecessor, and the tail must be the
// last one reached, or null for an empty list. Loose instances must have a null parent.
void CheckList(const Inst* head, const Inst* tail, const BSP* parent) {
    const Inst* prev = nullptr;
    for (const Inst* inst = head; inst; prev = inst, inst = inst->next) {
        ASSERT_EQ(inst->prev, prev);
        ASSERT_EQ(inst->parent, parent);
    }
    ASSERT_EQ(tail, prev);
}

void CheckSubtree(const BSP* element, const BSP* parent) {
    ASSERT_EQ(element->parent, parent);
    // The root has no parent, so the loop is skipped for it. The bounds alternate between low and
    // high, and a parent's box may be larger than its members need but never smaller.
    for (int i = 0; parent && i < 6; i += 2) {
        ASSERT_LE(parent->bbox[i], element->bbox[i]);
        ASSERT_GE(parent->bbox[i + 1], element->bbox[i + 1]);
    }
    if (element->type == BSP::BSP_TYPE_INST) return;
    const auto* group = static_cast<const BSPGroup*>(element);
    CheckList(group->head, group->tail, group);
    // A group with children and a list of its own must carry a type other than BSP_TYPE_NODE.
    ASSERT_FALSE(group->type == BSP::BSP_TYPE_NODE && group->head);
    ForEachMember(group, [&](const BSP* member) { CheckSubtree(member, group); });
}

void CheckWorld(const World* world, const std::vector<Inst*>& linked) {
    CheckList(world->head_inst, world->tail_inst, nullptr);
    if (world->root) CheckSubtree(world->root, nullptr);
    const auto found = QueryInsts(world);
    // Multisets ignore the order but still notice an instance that is found twice.
    ASSERT_EQ(std::multiset(found.begin(), found.end()), std::multiset(linked.begin(), linked.end()));
    ASSERT_EQ(world->insts, std::ssize(linked));
    ASSERT_EQ(world->temp_insts,
              std::count_if(linked.begin(), linked.end(), [](Inst* inst) { return inst->flags & INST_VOLATILE; }));
}

int TreeDepth(const World* world) {
    int deepest = 0;
    const auto note = [](int depth, const float*, void* cookie) {
        *static_cast<int*>(cookie) = std::max(*static_cast<int*>(cookie), depth);
    };
    QueryWorldBSP(world, 0, nullptr, note, &deepest);
    return deepest;
}

TEST_F(Tree, TakesTheShapeThatTheCostsDictate) {
    // Letters follow the order of creation, so a shape shows both the split and the sorting. In
    // the case of the far pairs, b and d lie at y 0 and 1, c and a at 90 and 91, which gives
    // ([bd][ca]). In the case of the steps, 400 up weighs as much as 25 aside, less than the gap
    // of 90, so the split is along x.
    const struct {
        const char* what;
        std::vector<std::array<double, 4>> xyz_size;
        const char* shape;
    } cases[] = {
        {"one instance is the root", {{0, 0, 0, 1}}, "a"},
        {"two share a leaf however far apart, the lower first", {{0, 0, 9, 1}, {900, 0, 0, 1}}, "[ba]"},
        {"a leaf at one height goes by y, then by x", {{1, 1, 0, 9}, {0, 1, 0, 9}, {2, 0, 0, 9}}, "[cba]"},
        {"two far pairs", {{0, 91, 0, 1}, {0, 0, 0, 1}, {0, 90, 0, 1}, {0, 1, 0, 1}}, "([bd][ca])"},
        {"equal costs favour x", {{0, 90, 0, 1}, {90, 0, 0, 1}, {0, 0, 0, 1}, {90, 90, 0, 1}}, "([ca][bd])"},
        {"and the larger left part",
         {{0, 0, 0, 1}, {90, 0, 0, 1}, {90, 0, 0, 1}, {90, 0, 0, 1}, {180, 0, 0, 1}},
         "((a[bcd])e)"},
        {"a step up is a sixteenth of a step aside",
         {{0, 0, 0, 1}, {0, 0, 400, 1}, {90, 0, 0, 1}, {90, 0, 400, 1}},
         "([ab][cd])"},
        {"points form a chain", {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, "(((ab)c)d)"},
    };
    for (const auto& c : cases) {
        std::vector<Inst*> insts;
        for (const auto& [x, y, z, size] : c.xyz_size) insts.push_back(AddPyramid(x, y, z, size));
        RebuildWorld(world, false);
        EXPECT_EQ(Draw(world->root, insts), c.shape) << c.what;
        for (Inst* inst : insts) DeleteInst(inst);
        // Rebuilding after the deletions gives the next case an empty world.
        RebuildWorld(world, false);
    }
}

TEST_F(Tree, AttachingFillsLeavesThenEmptySlotsThenTheNodesOwnList) {
    std::vector<Inst*> insts = {AddPyramid(0, 0, 0, 4), AddPyramid(1, 0, 0, 4), AddPyramid(90, 0, 0, 4)};
    RebuildWorld(world, false);
    ASSERT_EQ(Draw(world->root, insts), "([ab]c)");
    // The instance joins the vector even if attaching fails, so the letters and indices below
    // count failed attempts too.
    const auto attach = [&](double x) { return AttachInst(world, insts.emplace_back(AddPyramid(x, 0, 0))); };

    EXPECT_TRUE(attach(0));
    EXPECT_TRUE(DetachInst(world, insts[2]));
    EXPECT_FALSE(DetachInst(world, insts[2]));
    // The newcomer goes to the front of the leaf, and the detached c leaves its slot empty.
    EXPECT_EQ(Draw(world->root, insts), "([dab]-)");
    // The first takes the empty slot. The other two find none and go into the root's own list, the
    // latest in front.
    EXPECT_TRUE(attach(40) && attach(50) && attach(93));
    EXPECT_EQ(Draw(world->root, insts), "([dab]egf)");
    // The root's box still ends at 94, although c, which set that edge, is gone. A unit pyramid at
    // 93 just fits, one at 93.5 ends at 94.5.
    EXPECT_FALSE(attach(93.5)) << "reaches out of the root's box";
    EXPECT_FALSE(AttachInst(world, insts[0])) << "is in the tree already";
    EXPECT_EQ(QueryInsts(world),
              (std::vector{insts[3], insts[0], insts[1], insts[4], insts[6], insts[5], insts[2], insts[7]}));
}

TEST_F(Tree, RandomChangesKeepItsInvariants) {
    // Every instance is in exactly one of these: linked ones belong to the world, held ones were
    // taken out by SoftInstDel and wait to be added again or destroyed.
    std::vector<Inst*> linked, held;
    const auto take_any = [&](std::vector<Inst*>& from) {
        // Moving the choice to the back makes removal cheap; the order of these vectors doesn't
        // matter to CheckWorld.
        std::swap(from[random() % from.size()], from.back());
        Inst* inst = from.back();
        from.pop_back();
        return inst;
    };
    for (int step = 0; step < 4000; ++step) {
        // Phases of growth and of decay, so that trees of none and of one instance come up as well.
        const bool growing = step / 250 % 2 == 0;
        // An empty list always gets an instance, as the line below divides by its size.
        if (linked.empty() || (growing && random() % 2)) linked.push_back(AddRandomInst());
        Inst* any = linked[random() % linked.size()];
        switch (random() % 8) {
            case 0: DetachInst(world, any); break;
            case 1: AttachInst(world, any); break;
            case 2: As<SpriteInst>(any) ? Move(any, RandomPos()) : AttachInst(world, linked.back()); break;
            case 3:
            case 4: SoftInstDel(held.emplace_back(take_any(linked))); break;
            case 5:
                if (!held.empty() && growing) SoftInstAdd(linked.emplace_back(take_any(held)));
                break;
            case 6:
                any = take_any(linked);
                // An item's instance goes away through its item, the others directly.
                As<ItemInst>(any) ? DestroyItem(As<ItemInst>(any)->item) : DeleteInst(any);
                break;
            default:
                if (random() % 4 == 0) RebuildWorld(world, random() % 2);
        }
        // A failed ASSERT in a helper returns from that helper alone, so this wrapper is needed to
        // stop the test at the first bad step.
        ASSERT_NO_FATAL_FAILURE(CheckWorld(world, linked)) << "step " << step;
    }
    for (Inst* inst : held) HardInstDel(inst);
    CheckWorld(world, linked);
}

TEST_F(Tree, StaysShallowOverBoxesWithoutAUsableArea) {
    constexpr int kCount = 20'000;
    Mesh* missing = CreateMesh(world, "missing.yrx");
    std::vector<Inst*> insts;
    // The mesh has no vertices, so all 20,000 boxes are the same point. Splitting off one instance
    // at a time, as in the chain of four above, would make the tree thousands of levels deep.
    for (int i = 0; i < kCount; ++i) insts.push_back(CreateInst(missing, kPlacedInstFlags, nullptr, nullptr, i));
    RebuildWorld(world, true);
    EXPECT_LT(TreeDepth(world), 100);
    EXPECT_EQ(ListInsts(world), insts);

    // This also removes all the instances of the mesh, so the second half starts with an empty
    // world.
    DeleteMesh(missing);
    // Sizes near the largest double, about 1.8e308, make the area of a box overflow to infinity,
    // so the costs can't rank the splits.
    for (int i = 0; i < kCount / 10; ++i) AddPyramid(Between(-1, 1) * 1e39, -1e308, 0, 1.7e308);
    RebuildWorld(world, true);
    EXPECT_LT(TreeDepth(world), 100);
    CheckWorld(world, ListInsts(world));
}

}  // namespace
