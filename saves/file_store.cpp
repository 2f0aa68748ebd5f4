// saves/file_store.cpp — folders, atomic writes and bounded reads, on POSIX calls.
#include "saves/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

bool writeFileAtomically(const std::string& path, const uint8_t* data, size_t size, std::string& message) {
    std::string temporary = path + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        message = failure("cannot write", temporary, errno);
        return false;
    }
    // A full disk may show at the write, at the flush or only at the close; each leaves the old file.
    bool ok = writeAll(fd, data, size) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        message = failure("cannot write", path, error);
        return false;
    }
    // The rename is durable only once the folder's entry is flushed; a failure here leaves a whole file.
    int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Opens a regular file for reading and gives its size; -1 with a message otherwise.
static int openRegular(const std::string& path, uint64_t& fileBytes, bool& missing, std::string& message) {
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        missing = errno == ENOENT;
        message = failure("cannot read", path, errno);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        message = "cannot read " + path + ": not a file";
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
