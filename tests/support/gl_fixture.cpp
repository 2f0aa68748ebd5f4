// tests/support/gl_fixture.cpp — the shared test window, pixel read-back and PNG output.
#include "tests/support/gl_fixture.h"

#include <SDL.h>
#include <GL/gl.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>

bool openTestWindow(int width, int height) {
    return SDL_SetVideoMode(width, height, 0, SDL_OPENGL | SDL_RESIZABLE) != nullptr;
}

std::vector<uint8_t> readPixels(int width, int height) {
    std::vector<uint8_t> rgba((size_t)width * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

std::string saveTestImage(const std::string& name, const std::vector<uint8_t>& rgba, int width, int height) {
    mkdir(TEST_OUTPUT_DIR, 0755);
    std::string path = std::string(TEST_OUTPUT_DIR) + "/" + name + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "";
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return "";
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int row = height - 1; row >= 0; --row)   // GL rows are bottom first, PNG rows top first
        png_write_row(png, rgba.data() + (size_t)row * width * 4);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return path;
}

const char* artDirectory() { return GAME_ART_DIR; }
