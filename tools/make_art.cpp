// tools/make_art.cpp — writes the game's own art: make_art <folder> [--previews <folder>].
//
// <folder>/Terrain.png is the block atlas and <folder>/Face.png the overlay sheet. With --previews, the
// enlarged views for people to judge the art go to the second folder. The output depends on nothing but
// this code: the same build writes the same bytes every time.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/art_previews.h"
#include "tools/face_art.h"
#include "tools/terrain_art.h"

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--previews") == 0)) {
        std::fprintf(stderr, "usage: make_art <folder> [--previews <folder>]\n");
        return 2;
    }
    std::string folder = argv[1];
    ImageBuffer* terrain = makeTerrainAtlas();
    ImageBuffer* face = makeFaceSheet();
    bool ok = terrain && face && writePngFile((folder + "/Terrain.png").c_str(), *terrain) &&
              writePngFile((folder + "/Face.png").c_str(), *face);
    if (ok && argc == 4) ok = writeTerrainPreviews(argv[3], *terrain) && writeFacePreviews(argv[3], *face);
    freeImage(terrain);
    freeImage(face);
    if (!ok) std::fprintf(stderr, "make_art: could not write the art to %s\n", folder.c_str());
    return ok ? 0 : 1;
}
