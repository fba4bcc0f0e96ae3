// Replacing and saving the edited map. A new or loaded map closes the game windows, starts without history, and reads
// the meshes under `root_path` anew.
//
// Load and Save return one line for the user on what went wrong, and then have changed nothing; empty on success.
// A save writes the new map beside the old one and renames it over it, so its folder must take a new file and let the
// user replace the map.
#pragma once

#include <string>

#include "engine/map/map.h"

struct Editor;

/// The image of heights that New reads, from the working directory.
constexpr const char* kHeightImagePath = "./maps/new.png";

/// Makes a patch of every 4 x 4 pixels of an 8-bit grey or RGB image (of which the blue counts). Without such an image
/// the new map is empty. The materials stay.
void New(Editor& editor);
[[nodiscard]] std::string Load(Editor& editor, const std::string& path);
[[nodiscard]] std::string Save(const Editor& editor, const std::string& path);

/// Makes `map` the edited map.
void ReplaceMap(Editor& editor, Map map);
/// Frees the edited map with its history, and leaves `terrain` and `world` null.
void DeleteMap(Editor& editor);
