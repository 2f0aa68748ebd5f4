// tools/make_icon.cpp — writes the game's icon: make_icon <folder>.
//
// <folder>/icons/NxN/apps/namehere.png for N = 16, 32, 48, 64, 128 and 256 (the desktop's icon theme
// layout), and <folder>/Icon.png, the 32-pixel one the game gives its window. Same bytes every build.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tools/icon_art.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        const std::string path = folder + "/icons/" + side + "x" + side + "/apps";
        for (const std::string& made : {folder + "/icons", folder + "/icons/" + side + "x" + side, path})
            mkdir(made.c_str(), 0755); // already there on a rebuild
        ImageBuffer* icon = makeIcon(size);
        ok = ok && icon && writePngFile((path + "/namehere.png").c_str(), *icon);
        if (ok && size == 32) ok = writePngFile((folder + "/Icon.png").c_str(), *icon);
        freeImage(icon);
    }
    if (!ok) std::fprintf(stderr, "make_icon: could not write the icons to %s\n", folder.c_str());
    return ok ? 0 : 1;
}
