// The engine's host for tests and benchmarks, which set the globals themselves. Those that link the game also define
// the members of `Server` that belong to a program.
#include "engine/host/host.h"
#include "engine/map/material.h"

Terrain* terrain = nullptr;
World* world = nullptr;
Server* server = nullptr;

MyMaterial* GetMaterialArr() {
    static MaterialTable materials;
    return materials.data();
}
