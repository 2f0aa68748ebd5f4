// tests/support/gl_fixture.cpp — the shared test window, pixel read-back and PNG output.
#include "tests/support/gl_fixture.h"

#include <SDL.h>
#include <GL/gl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "app/video.h"
#include "render/png_image.h"

// Depth 0 takes the display's current pixel depth. SDL owns the returned surface, so only its
// presence is checked.
bool openTestWindow(int width, int height) {
    return SDL_SetVideoMode(width, height, 0, SDL_OPENGL | SDL_RESIZABLE) != nullptr;
}

std::vector<uint8_t> readPixels(int width, int height) {
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    // Rows are packed without padding, so they fill exactly width * height * 4 bytes: 800 x 600
    // gives 1,920,000.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::string saveTestImage(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height) {
    // The result is ignored because mkdir also fails when the folder already exists.
    mkdir(TEST_OUTPUT_DIR, 0755);
    std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    ImageBuffer* image = createImage(width, height); // bottom row first, as GL reads them
    if (!image) return "";
    // rgba must hold at least width * height * 4 bytes; its size is not checked here.
    std::memcpy(image->pixels, rgba.data(), (size_t)width * height * 4);
    bool written = writePngFile(path.c_str(), *image);
    freeImage(image);
    return written ? path : "";
}

const char* artDirectory() { return GAME_ART_DIR; }

bool initVideoFromArt(Game& game) {
    char previous[4096];
    // The old directory is saved before chdir, and a failed getcwd leaves the process where it
    // was.
    if (!getcwd(previous, sizeof previous) || chdir(artDirectory()) != 0) return false;
    initVideo(game); // loads Terrain.png from the working directory
    return chdir(previous) == 0;
}

void loadPixelProjection(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // glOrtho multiplies the current matrix, so the identity has to be loaded first.
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
