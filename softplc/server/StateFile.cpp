#include "softplc/server/StateFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

namespace softplc::server {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int f) : fd(f) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    // Closes now; false when close reported an error.
    bool close() {
        const int f = fd;
        fd = -1;
        return ::close(f) == 0;
    }
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Because(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// The temporary files' names: the state file's name, ".tmp-" and six letters or digits.
constexpr const char* kTempInfix = ".tmp-";
constexpr size_t kTempLetters = 6;

// A new file beside path under a name nobody has used, opened for writing. Never opens
// what is already there (O_EXCL), and never follows a link (O_NOFOLLOW). -1 with errno
// set when it cannot be made.
int CreateTemporary(const std::string& path, std::string* temp) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = path + kTempInfix;
        for (size_t i = 0; i < kTempLetters; ++i) name += kLetters[pick(random)];
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            *temp = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string LocalStamp(std::time_t t) {
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

StateWrite WriteStateFile(const std::string& path, const RetentiveSettings& settings,
                          std::string* error, SyncFunction sync) {
    if (!sync) sync = ::fsync;
    const std::string text = RetentiveToText(settings);
    const std::string folder = FolderOf(path);
    auto failed = [&](const std::string& what) {
        if (error) *error = Because(what, errno);
        return StateWrite::NotWritten;
    };
    std::string temp;
    int fd = CreateTemporary(path, &temp);
    if (fd < 0 && errno == ENOENT) {
        // The folder was removed under the running server: it is made again, or every
        // later save would fail and the next start would serve factory settings.
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            if (error) *error = "cannot make the folder " + folder + ": " + ec.message();
            return StateWrite::NotWritten;
        }
        std::fprintf(stderr, "toravel-plc: the folder %s was gone and has been made again\n",
                     folder.c_str());
        fd = CreateTemporary(path, &temp);
    }
    if (fd < 0) return failed("cannot create a temporary file beside " + path);
    Descriptor file(fd);
    auto failedWithTemp = [&](const std::string& what) {
        const int saved = errno;
        if (file.fd >= 0) file.close();
        ::unlink(temp.c_str());
        errno = saved;
        return failed(what);
    };
    if (!WriteAll(file.fd, text)) return failedWithTemp("cannot write " + temp);
    if (sync(file.fd) != 0) return failedWithTemp("cannot sync " + temp);
    if (!file.close()) return failedWithTemp("cannot close " + temp);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return failedWithTemp("cannot rename " + temp + " to " + path);
    // The rename itself is on disk only once the folder is.
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0 || sync(dir.fd) != 0) {
        if (error) *error = Because("cannot sync the folder " + folder, errno);
        return StateWrite::Unsure;
    }
    return StateWrite::Written;
}

std::string UnfitStateFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};  // nothing there (or reading it will say)
    if (!S_ISREG(st.st_mode)) {
        const char* kind = S_ISDIR(st.st_mode)                          ? "a folder"
                           : S_ISFIFO(st.st_mode)                       ? "a pipe"
                           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                           : S_ISSOCK(st.st_mode)                       ? "a socket"
                                                                        : "not a regular file";
        return path + " is " + kind + ", not a state file";
    }
    if (static_cast<uint64_t>(st.st_size) > kMaxStateFileBytes)
        return path + " holds " + std::to_string(st.st_size) + " bytes, more than a state file (" +
               std::to_string(kMaxStateFileBytes) + ")";
    return {};
}

std::optional<RetentiveSettings> ReadStateFile(const std::string& path, bool* missing,
                                               std::string* error) {
    if (missing) *missing = false;
    auto refused = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    // Looked at before it is opened: opening a pipe or a device can hang or do things.
    if (std::string why = UnfitStateFile(path); !why.empty()) return refused(why);
    // Non-blocking, in case a pipe took the file's place in between.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno == ENOENT && missing) *missing = true;
        return refused(Because("cannot open " + path, errno));
    }
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return refused(path + " is not a regular file, not a state file");
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return refused(Because("cannot read " + path, errno));
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > kMaxStateFileBytes)
            return refused(path + " holds more than " + std::to_string(kMaxStateFileBytes) +
                           " bytes, more than a state file");
    }
    return RetentiveFromText(text, error);
}

bool MoveDamagedAside(const std::string& path, std::string* aside, std::string* error) {
    aside->clear();
    const std::string stem = path + ".damaged-" + LocalStamp(std::time(nullptr));
    for (int n = 1; n <= 100; ++n) {
        const std::string name = n == 1 ? stem : stem + "-" + std::to_string(n);
        int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: a link fails the same way on a taken name.
            moved = ::link(path.c_str(), name.c_str());
            if (moved == 0) ::unlink(path.c_str());
        }
        if (moved == 0) {
            *aside = name;
            return true;
        }
        if (errno == ENOENT) return true;  // nothing there to move
        if (errno != EEXIST && errno != ENOTEMPTY && errno != EISDIR) break;
    }
    if (error) *error = Because("cannot move the damaged " + path + " aside", errno);
    return false;
}

void RemoveStaleTemporaryFiles(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string prefix = NameOf(path) + kTempInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + kTempLetters || name.compare(0, prefix.size(), prefix))
            continue;
        const std::string full = folder + "/" + name;
        struct stat st {};
        // Only the regular files a write leaves, never a link or a folder of that name.
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(full.c_str()) == 0)
            std::fprintf(stderr, "toravel-plc: removed %s, left by an interrupted save\n",
                         full.c_str());
    }
    ::closedir(dir);
}

}  // namespace softplc::server
