// app/video_textures.cpp — making and deleting the four textures of a context.
#include "app/video_textures.h"

#include "render/font.h"
#include "render/texture.h"
#include "world/minimap.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

void makeVideoTextures(VideoTextures& textures, const MinimapImage& minimapImage) {
    textures.fontTexture = makeFontTexture();
    textures.terrainTexture = textureFromFile("Terrain.png");
    textures.faceTexture = textureFromFile("Face.png");
    remakeMinimapTexture(textures, minimapImage);
}

void deleteVideoTextures(VideoTextures& t) {
    GLuint names[4] = {t.fontTexture, t.terrainTexture, t.faceTexture, t.minimapTexture};
    if (names[0] || names[1] || names[2] || names[3]) glDeleteTextures(4, names); // GL skips the 0s
    forgetVideoTextures(t);
}

// Every initVideo makes the texture again from the image kept in memory, so the minimap survives a
// resize or a full-screen toggle; the name it replaces is deleted, so remaking it leaks nothing.
void remakeMinimapTexture(VideoTextures& textures, const MinimapImage& minimapImage) {
    GLuint& name = textures.minimapTexture;
    if (name) glDeleteTextures(1, &name);
    name = minimapImage.width > 0
               ? textureFromPixels(minimapImage.words.data(), minimapImage.width, minimapImage.height)
               : 0;
}

void forgetVideoTextures(VideoTextures& textures) { textures = VideoTextures{}; }
