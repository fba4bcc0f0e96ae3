// The build step that packs the starter world: the same sources always give the same bytes.
#include <cstdio>
#include <cstdlib>

#include "assets/packer/stages.h"

int main(int argc, char** argv) {
    if (argc != 3 || !*argv[1] || !*argv[2]) {
        std::fputs("usage: packer SOURCE_DIR OUT_DIR\n", stderr);
        return EXIT_FAILURE;
    }
    const Folders folders{.sources = std::filesystem::absolute(argv[1]), .out = std::filesystem::absolute(argv[2])};
    PackSprites(folders);
    PackFonts(folders);
    PackPalettes(folders);
    PackIcon(folders);
    PackMeshes(folders);
    PackHeightImage(folders);
    PackIsland(folders);
    return EXIT_SUCCESS;
}
