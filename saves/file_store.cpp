// saves/file_store.cpp — folders, atomic writes and bounded reads, on POSIX calls.
#include "saves/file_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// ---------------------------------------------------------------------------------------------------
// Functions
// ---------------------------------------------------------------------------------------------------

// strerror_r, not strerror: a save may be written on a helper thread while the game runs.
std::string errorText(int error) {
    char buffer[128];
    return strerror_r(error, buffer, sizeof buffer); // the GNU form: returns the text, maybe not in buffer
}

std::string failure(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + errorText(error);
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= (size_t)n;
    }
    return true;
}

} // namespace

bool gameFolder(const char* xdgValue, const char* home, const char* homeFallback, std::string& folder,
                std::string& message) {
    if (xdgValue && xdgValue[0] == '/') {
        folder = std::string(xdgValue) + "/namehere";
        return true;
    }
    if (home && home[0] == '/') {
        folder = std::string(home) + "/" + homeFallback + "/namehere";
        return true;
    }
    message = "no folder for the game's files: HOME is not set";
    return false;
}

bool savesFolderFromEnvironment(std::string& folder, std::string& message) {
    if (!gameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share", folder, message)) {
        message = "cannot save: " + message;
        return false;
    }
    folder += "/saves";
    return true;
}

bool settingsPathFromEnvironment(std::string& path, std::string& message) {
    if (!gameFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config", path, message)) {
        message = "cannot keep the settings: " + message;
        return false;
    }
    path += "/settings.ini";
    return true;
}

bool makeFolders(const std::string& folder, std::string& message) {
    for (size_t end = 1; end <= folder.size(); end++) {
        if (end < folder.size() && folder[end] != '/') continue;
        std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) == 0 || errno == EEXIST) continue;
        message = failure("cannot create", part, errno);
        return false;
    }
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        message = "cannot use " + folder + ": not a folder";
        return false;
    }
    return true;
}

// The file a path names once every symbolic link on its last component is followed, so that a write
// goes through a linked settings file (or save) to the file the link names instead of replacing the
// link with a plain file. A link to a file that does not exist yet names that file; a path that is not
// a link, or does not exist, is itself. False with a message for a loop of links.
static bool followLinks(const std::string& path, std::string& target, std::string& message) {
    target = path;
    for (int depth = 0; depth < 40; depth++) { // the kernel's own limit on links in a path
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char link[4096];
        ssize_t n = ::readlink(target.c_str(), link, sizeof link - 1);
        if (n < 0) {
            message = failure("cannot write", path, errno);
            return false;
        }
        link[n] = 0;
        target = link[0] == '/' ? std::string(link) : folderOf(target) + "/" + link;
    }
    message = failure("cannot write", path, ELOOP);
    return false;
}

// Temporary files are named BASE.XXXXXX.tmp beside BASE; earlier versions of the game used BASE.tmp.
// The BASE of such a name, or "" for any other name.
static std::string temporaryBase(const char* name) {
    size_t n = std::strlen(name);
    if (n < 5 || std::strcmp(name + n - 4, ".tmp") != 0) return "";
    std::string base(name, n - 4);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && base.size() - dot == 7) {
        const std::string without = base.substr(0, dot);
        if (without.find('.') != std::string::npos) return without; // BASE.XXXXXX.tmp, BASE itself dotted
    }
    return base;
}

static bool endsWith(const std::string& text, const char* end) {
    const size_t n = std::strlen(end);
    return text.size() > n && text.compare(text.size() - n, n, end) == 0;
}

// Removes what killed writes left in the folder: in the game's own folders the temporary files of any
// save or settings file, in a folder reached through a link (the player's own) only those of the file
// being written, so nothing else there is lost. Called only while the folder's lock is held, so no
// other game's write that took the lock is in flight (each holds it from its temporary file to its
// rename); a write that waited for the lock in vain (another game's writes kept taking it) goes ahead
// without it, so a file younger than staleTemporarySeconds is left: a killed write's is older by then.
static constexpr int64_t staleTemporarySeconds = 60;

static void removeStaleTemporaries(int folder, const std::string& onlyOf) {
    int copy = ::dup(folder); // fdopendir takes the descriptor over, and the lock must stay with ours
    if (copy < 0) return;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return;
    }
    while (struct dirent* entry = ::readdir(dir)) {
        const std::string base = temporaryBase(entry->d_name);
        const bool ours = onlyOf.empty() ? endsWith(base, ".save") || endsWith(base, ".ini") : base == onlyOf;
        struct stat info;
        const bool old = ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                         std::time(nullptr) - info.st_mtime >= staleTemporarySeconds;
        if (!base.empty() && ours && old) ::unlinkat(folder, entry->d_name, 0); // a folder is left: unlinkat fails
    }
    ::closedir(dir);
}

// Locks the folder for one write: waits up to lockWaitMs for another game's write to end. A lock that
// does not come (a game stopped in the middle of a write) does not stop this one; it only skips the
// clean-up, which is safe only under the lock. Returns the folder's descriptor (-1 when it cannot be
// opened) and whether the lock is held.
static int lockFolder(const std::string& folder, bool& locked) {
    constexpr int lockWaitMs = 5000, lockPollMs = 5;
    locked = false;
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    for (int waited = 0; waited <= lockWaitMs; waited += lockPollMs) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            return fd;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) return fd; // a file system without locks
        ::usleep(lockPollMs * 1000);
    }
    return fd;
}

// The file's bytes into a fresh temporary file beside `target`, flushed and closed; its name in
// `temporary`. Each write has a temporary file of its own, so two games writing one file never share
// one: the last rename wins and neither write fails or leaves an empty file. On failure nothing is left.
static bool writeTemporary(const std::string& target, const uint8_t* data, size_t size,
                           std::string& temporary, std::string& message) {
    std::string name = target + ".XXXXXX.tmp";
    std::vector<char> pattern(name.begin(), name.end());
    pattern.push_back(0);
    int fd = ::mkostemps(pattern.data(), 4, O_CLOEXEC);
    if (fd < 0) {
        message = failure("cannot write", name, errno);
        return false;
    }
    temporary = pattern.data();
    // mkstemp makes the file private; a file that exists keeps its own permissions.
    struct stat old;
    ::fchmod(fd, ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    // A full disk may show at the write, at the flush or only at the close; each leaves the old file.
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        message = failure("cannot write", target, error);
    }
    return ok;
}

// Moves each older generation one place on (the last one given is dropped), then `target` to the first
// place: renames within one folder, the newest first freed. A generation that is missing is skipped.
static bool shiftGenerations(const std::string& target, const std::vector<std::string>& older,
                             std::string& message) {
    for (size_t i = older.size(); i-- > 0;) {
        const std::string& from = i == 0 ? target : older[i - 1];
        if (::rename(from.c_str(), older[i].c_str()) != 0 && errno != ENOENT) {
            message = failure("cannot keep", from, errno);
            return false;
        }
    }
    return true;
}

// The temporary file written first, so that a failed write (a full disk, a folder not writable) happens
// before any generation moves and every one stays where it was; only then the renames, each atomic.
static bool writeThroughTemporary(const std::string& target, const std::vector<std::string>& older,
                                  const uint8_t* data, size_t size, std::string& message) {
    std::string temporary;
    if (!writeTemporary(target, data, size, temporary, message)) return false;
    if (!shiftGenerations(target, older, message)) {
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        message = failure("cannot write", target, errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool writeFileKeepingGenerations(const std::string& path, const std::vector<std::string>& older,
                                 const uint8_t* data, size_t size, std::string& message) {
    std::string target;
    if (!followLinks(path, target, message)) return false;
    bool locked = false;
    int folder = lockFolder(folderOf(target), locked);
    const bool linked = target != path;
    if (locked) removeStaleTemporaries(folder, linked ? target.substr(target.rfind('/') + 1) : "");
    // A linked file is written through its link, as ever, and keeps no generations: they would go beside
    // the file it names, out of the player's sight.
    bool ok = writeThroughTemporary(target, linked ? std::vector<std::string>{} : older, data, size, message);
    // The renames are durable only once the folder's entries are flushed; a failure here leaves whole files.
    if (folder >= 0) {
        if (ok) ::fsync(folder);
        ::close(folder); // and with it the lock
    }
    return ok;
}

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string& message) {
    return writeFileKeepingGenerations(path, {}, data, size, message);
}

// Opens a regular file for reading and gives its size; -1 with a message otherwise. Without O_NONBLOCK
// the open of a FIFO in the file's place waits for a writer that may never come; a regular file reads
// the same either way, so the flag stays.
static int openRegular(const std::string& path, uint64_t& fileBytes, bool& missing, std::string& message) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        message = failure("cannot read", path, errno);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool pipe = S_ISFIFO(info.st_mode), folder = S_ISDIR(info.st_mode);
        ::close(fd);
        message = "cannot read " + path + ": not a file" + (pipe ? " (a named pipe)" : folder ? " (a folder)" : "");
        return -1;
    }
    fileBytes = (uint64_t)info.st_size;
    return fd;
}

// Reads up to content.size() bytes from the start; shrinks content to what was there.
static bool readInto(int fd, const std::string& path, std::vector<uint8_t>& content, std::string& message) {
    size_t got = 0;
    while (got < content.size()) {
        ssize_t n = ::read(fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            message = failure("cannot read", path, errno);
            return false;
        }
        if (n == 0) break; // shrank while being read: what is there is checked like any short file
        got += (size_t)n;
    }
    content.resize(got);
    return true;
}

bool readFileBounded(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes, bool& missing,
                     std::string& message) {
    uint64_t fileBytes = 0;
    int fd = openRegular(path, fileBytes, missing, message);
    if (fd < 0) return false;
    if (fileBytes > maxBytes) {
        ::close(fd);
        message = "cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    std::vector<uint8_t> content((size_t)fileBytes);
    bool ok = readInto(fd, path, content, message);
    ::close(fd);
    if (ok) bytes.swap(content);
    return ok;
}

bool readFilePrefix(const std::string& path, size_t count, std::vector<uint8_t>& bytes, uint64_t& fileBytes,
                    bool& missing, std::string& message) {
    int fd = openRegular(path, fileBytes, missing, message);
    if (fd < 0) return false;
    std::vector<uint8_t> content(fileBytes < count ? (size_t)fileBytes : count);
    bool ok = readInto(fd, path, content, message);
    ::close(fd);
    if (ok) bytes.swap(content);
    return ok;
}

bool claimFolder(const std::string& folder, int& held, std::string& message) {
    held = -1;
    if (!makeFolders(folder, message)) return true; // nothing to share: the writes will say why
    held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) == 0) return true;
    const bool shared = errno == EWOULDBLOCK;
    ::close(held);
    held = -1;
    if (!shared) return true; // a file system without locks: nothing can be told
    message = "another game is running with the same files (" + folder +
              "): the save or setting written last is the one kept";
    return false;
}
