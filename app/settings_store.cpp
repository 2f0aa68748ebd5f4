// app/settings_store.cpp — the game's settings to and from the settings file.
#include "app/settings_store.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "saves/file_store.h"

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// A window side SDL granted may lie outside what the file accepts (a tiny window dragged smaller):
// the file keeps the nearest side it can read back.
static int32_t storableSide(int32_t side) {
    if (side < minWindowSide) return minWindowSide;
    return side > maxWindowSide ? maxWindowSide : side;
}

StoredSettings storedSettingsOf(const Settings& s, const StoredSettings& written) {
    StoredSettings stored = written;
    stored.graphics =
        GraphicsSettings{s.swapControl, s.smoothTerrain, s.hideFog, s.fullScreen, s.invertColours};
    if (!s.fullScreen) {
        stored.windowWidth = storableSide(s.screenWidth);
        stored.windowHeight = storableSide(s.screenHeight);
    }
    stored.frameCap = s.frameCap;
    stored.edgeScrollWindowed = s.edgeScrollWindowed;
    stored.keys = s.keys;
    stored.sound = s.sound;
    stored.hudScale = s.hudScale;
    stored.minimapCorner = s.minimapCorner;
    return stored;
}

void applyStoredSettings(Settings& s, const StoredSettings& stored) {
    const GraphicsSettings& g = stored.graphics;
    s.swapControl = g.swapControl;
    s.smoothTerrain = g.smoothTerrain;
    s.hideFog = g.hideFog;
    s.fullScreen = g.fullScreen;
    s.invertColours = g.invertColours;
    s.screenWidth = stored.windowWidth;
    s.screenHeight = stored.windowHeight;
    s.frameCap = stored.frameCap;
    s.edgeScrollWindowed = stored.edgeScrollWindowed;
    s.keys = stored.keys;
    s.sound = stored.sound;
    s.hudScale = stored.hudScale;
    s.minimapCorner = stored.minimapCorner;
}

void readSettingsAtStart(Game& game) {
    GameFiles& files = game.files;
    std::string message;
    files.written = defaultSettings();
    if (!settingsPathFromEnvironment(files.settingsPath, message)) {
        files.settingsPath.clear();
        std::fprintf(stderr, "namehere: %s\n", message.c_str());
        files.lastSettingsMessage = message;
        return;
    }
    std::vector<std::string> messages;
    files.written = loadSettingsFile(files.settingsPath, messages);
    for (const std::string& m : messages) std::fprintf(stderr, "namehere: %s\n", m.c_str());
    applyStoredSettings(game.settings, files.written);
    // The menus show one line: why the file is left alone when it is (what the player most needs to
    // know while changing settings), else the first fault.
    if (!messages.empty()) {
        files.menuMessage = files.written.leaveFileAsIs ? messages.back() : messages.front();
        if (!files.written.leaveFileAsIs && messages.size() > 1)
            files.menuMessage += " (and " + std::to_string(messages.size() - 1) + " more on stderr)";
    }
}

// The text is the comparison: it holds every field in a fixed order, so equal text is equal settings.
void keepSettings(Game& game) {
    GameFiles& files = game.files;
    if (files.settingsPath.empty() || files.written.leaveFileAsIs) return;
    const StoredSettings now = storedSettingsOf(game.settings, files.written);
    if (serialiseSettings(now) == serialiseSettings(files.written)) return;
    std::string message;
    if (saveSettingsFile(files.settingsPath, now, message)) {
        files.written = now;
        files.lastSettingsMessage.clear();
        if (files.menuMessage.rfind(settingsSaveTrouble, 0) == 0) files.menuMessage.clear();
        return;
    }
    if (message != files.lastSettingsMessage) std::fprintf(stderr, "namehere: %s\n", message.c_str());
    files.lastSettingsMessage = message;
    files.menuMessage = message; // in the next menu, as a save's trouble is
}
