// app/window_icon.cpp — the window icon, from a PNG beside the game's art.
#include "app/window_icon.h"

#include <SDL.h>

#include <cstring>

#include "render/png_image.h"

namespace {

SDL_Surface* icon = nullptr; // kept for the program's life: SDL may read it whenever it makes a window
bool iconRead = false;       // the file is tried once

// The decoded image is bottom row first; an SDL surface is top row first, RGBA in memory order.
SDL_Surface* surfaceFromImage(const ImageBuffer& image) {
    const Uint32 red = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 0xff000000 : 0x000000ff;
    const Uint32 green = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 0x00ff0000 : 0x0000ff00;
    const Uint32 blue = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 0x0000ff00 : 0x00ff0000;
    const Uint32 alpha = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 0x000000ff : 0xff000000;
    SDL_Surface* surface = SDL_CreateRGBSurface(SDL_SWSURFACE, image.width, image.height, 32, red, green, blue, alpha);
    if (!surface) return nullptr;
    if (SDL_LockSurface(surface) == 0) {
        for (int32_t row = 0; row < image.height; ++row)
            std::memcpy((Uint8*)surface->pixels + (size_t)row * surface->pitch,
                        image.pixels + (size_t)(image.height - 1 - row) * image.width * 4, (size_t)image.width * 4);
        SDL_UnlockSurface(surface);
    }
    return surface;
}

} // namespace

void setWindowIcon(const char* fileName) {
    if (!iconRead) {
        iconRead = true;
        ImageBuffer* image = loadPngFromFile(fileName);
        if (image && image->width <= 512 && image->height <= 512) icon = surfaceFromImage(*image);
        freeImage(image);
    }
    if (icon) SDL_WM_SetIcon(icon, nullptr);
}
