// Installing like any other game: cmake --install into a private prefix, then the installed launcher
// started from an unrelated folder. The game reads its art from the working directory, so green grass in
// the start view shows that the launcher found the installed images (untextured ground is grey).
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>

#include "tests/e2e/e2e_fixture.h"

namespace {

// A fresh folder under the temporary directory, removed with everything in it at the end of the test.
struct TemporaryFolder {
    std::string path;
    explicit TemporaryFolder(const char* name) {
        std::string pattern = (std::filesystem::temp_directory_path() / name).string() + ".XXXXXX";
        if (mkdtemp(&pattern[0])) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// The share of grass-green pixels in the middle of the view, where the start view shows explored ground.
double grassShare(const Picture& picture) {
    if (picture.width < 600 || picture.height < 500) return 0;
    int grass = 0, total = 0;
    for (int y = 300; y < 500; ++y)
        for (int x = 200; x < 600; ++x, ++total) {
            const uint8_t* p = picture.at(x, y);
            grass += p[1] > p[0] + 10 && p[1] > p[2] + 10;
        }
    return (double)grass / total;
}

} // namespace

TEST_F(GameSession, TheInstalledLauncherStartsTheGameWithItsArtFromAnyFolder) {
    TemporaryFolder prefix("namehere-prefix"), elsewhere("namehere-elsewhere");
    ASSERT_FALSE(prefix.path.empty() || elsewhere.path.empty());
    std::string install = "cmake --install '" GAME_ART_DIR "' --prefix '" + prefix.path + "' >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    for (const char* file : {"games/namehere", "lib/games/namehere/namehere", "share/games/namehere/Terrain.png",
                             "share/games/namehere/Face.png", "share/games/namehere/Icon.png",
                             "share/games/namehere/missions/campaign.txt",
                             "share/games/namehere/missions/01-first-steps.mission",
                             "share/games/namehere/missions/01-first-steps.solution",
                             "share/applications/namehere.desktop", "share/icons/hicolor/16x16/apps/namehere.png",
                             "share/icons/hicolor/256x256/apps/namehere.png",
                             "share/metainfo/io.github.namehere.namehere.metainfo.xml",
                             "share/man/man6/namehere.6.gz", "share/doc/namehere/copyright",
                             "share/doc/namehere/changelog.gz", "share/doc/namehere/changelog.Debian.gz"})
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix.path + "/" + file)) << file << " not installed";

    game = startCommand(server, {prefix.path + "/games/namehere"}, {}, elsewhere.path.c_str());
    ASSERT_GT(game, 0);
    awaitMainMenu();
    chooseNew();
    Picture view = drawnPicture();
    savePicture(view, "installed-start-view");
    EXPECT_GT(grassShare(view), 0.33) << "no grass in the start view: the installed art was not found";
    EXPECT_EQ(closeAndWait(), 0);
}
