// What the statements of a landscape's recipe share. Each takes the words that follow its verb.
#pragma once

#include "assets/packer/internal/maps/landscape.h"
#include "assets/packer/internal/noise.h"
#include "base/transform.h"

struct Site {
    const Materials& materials;
    const Models& models;
    Landscape land;
    uint64_t seed = 0;
    double heading = 0;  ///< The yaw at which the recipe's x runs to the right of the screen.
    Matrix to_world = kIdentity;
    Area area;  ///< The one marked out last.

    Vec3 TakePoint(Statement& statement) const {
        return to_world * Vec3{statement.TakeNumber(), statement.TakeNumber()};
    }
    /// Stays the same as long as the statement and the place of its area do.
    uint64_t SeedOf(const Statement& statement) const { return Mix(area.seed, statement.words); }
};

// shaping.cpp

void LevelGround(Site& site, Statement& statement);
void LiftGround(Site& site, Statement& statement);
void AddBumps(Site& site, Statement& statement);

// planting.cpp

void PaintGround(Site& site, Statement& statement);
void KeepClear(Site& site, Statement& statement);
void Scatter(Site& site, Statement& statement);
void LineUp(Site& site, Statement& statement);
void Put(Site& site, Statement& statement);
void PutItem(Site& site, Statement& statement);
