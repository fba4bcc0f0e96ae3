// Everything that the engine and the GL game window ask of the program they are linked into. Each program defines
// these for itself, but for the two of the phrase file, which are the same everywhere and defined here (conf.cpp).
// Three more hooks are members of `Server` (engine/game/server.h): Send, Proc() and Log, which the client defines for
// its connection and the others take from the `offline` library of engine/game.
#pragma once

struct MyMaterial;
struct Server;
struct Terrain;
struct World;

/// The map that is played on. Either may be null.
extern Terrain* terrain;
extern World* world;
/// The 256 materials that the terrain is painted with.
MyMaterial* GetMaterialArr();

/// The connection to the server; null when playing alone.
extern Server* server;

/// The name of the file that keeps the player's stored phrases.
const char* GetConfPath();
/// Called after that file was written.
void SyncConf();

// Needed only by programs that open GL game windows

/// Where a new window starts its game: position, heading in degrees, and water level in height units.
extern float pos_x, pos_y, pos_z;
extern float rot_yaw;
extern int probe_z;

/// The GL texture of the font atlas for a window of `wnd_wh` pixels. Stores the atlas's size in `font_wh` unless that
/// is null.
unsigned int GetGLFont(int* font_wh, const int* wnd_wh);
/// Choose the next smaller or larger atlas; true when the choice changed.
bool PrevGLFont();
bool NextGLFont();
