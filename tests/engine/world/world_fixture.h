// What the tests of the world start from.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "engine/sprite/sprite.h"
#include "engine/world/world.h"

/// An empty world with a mesh, a listed sprite and a table of item prototypes to fill it from.
struct WorldScene : testing::Test {
    WorldScene();
    ~WorldScene() override;

    /// A pyramid on the square from (x, y) to (x + size, y + size), as many height units tall.
    Inst* AddPyramid(double x, double y, double z, double size = 1, int flags = kPlacedInstFlags);
    Inst* AddFigure(std::array<float, 3> pos, int flags = kLiveInstFlags);
    Inst* AddItem(std::array<float, 3> pos, Item::Purpose purpose, int story_id = kNoStoryId);
    /// An instance of any kind, somewhere within 50 units of the origin.
    Inst* AddRandomInst();
    bool Move(Inst* figure_inst, std::array<float, 3> pos);

    double Between(double low, double high) { return std::uniform_real_distribution(low, high)(random); }
    std::array<float, 3> RandomPos();

    World* world = CreateWorld();
    Mesh* pyramid = CreateMesh(world, "pyramid.yrx");
    Sprite* figure;                     ///< Named "figure"; animations of 2 and 3 frames, each 3 x 4 opaque cells.
    std::array<ItemProto, 4> protos{};  ///< Two complete ones, one without sprites, and the end of the table.
    std::mt19937 random{1};
};

/// The instances that QueryWorld reports, in its order.
std::vector<Inst*> QueryInsts(const World* world, int planes = 0, const double plane[][4] = nullptr);
