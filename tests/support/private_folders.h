// tests/support/private_folders.h — the folders each test process has to itself (see the .cpp): HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and TMPDIR all point inside one fresh folder under the
// build tree, set before main and removed at exit.
#pragma once

#include <string>

// The process's own folder, which holds home/, config/, data/, cache/ and tmp/.
const std::string& privateFoldersRoot();

// A new empty folder name.XXXXXX under TMPDIR (so inside the private folder); "" when it cannot be made.
// Removed with the rest at exit; a test that makes many may remove its own sooner.
std::string freshTemporaryFolder(const char* name);
