#include "softplc/server/StateFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace softplc::server {

RetainedSettings TakeRetained(const PlcMemory& memory) {
    RetainedSettings s{};
    for (int i = 0; i < kRetainedCount; ++i)
        s[static_cast<size_t>(i)] = memory.reg(kRetainedFirst + i);
    return s;
}

void PutRetained(PlcMemory& memory, const RetainedSettings& settings) {
    for (int i = 0; i < kRetainedCount; ++i)
        memory.reg(kRetainedFirst + i) = settings[static_cast<size_t>(i)];
}

std::string RetainedToText(const RetainedSettings& settings) {
    std::string text;
    for (int i = 0; i < kRetainedCount; ++i) {
        text += "R" + std::to_string(kRetainedFirst + i) + "=" +
                std::to_string(settings[static_cast<size_t>(i)]) + "\n";
    }
    return text;
}

std::optional<RetainedSettings> RetainedFromText(std::string_view text, std::string* error) {
    auto refuse = [&](const std::string& why) -> std::optional<RetainedSettings> {
        if (error) *error = why;
        return std::nullopt;
    };
    RetainedSettings settings{};
    std::array<bool, kRetainedCount> seen{};
    size_t lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) return refuse("the file ends in the middle of a line");
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        const size_t eq = line.find('=');
        if (line.front() != 'R' || eq == std::string_view::npos)
            return refuse(where + "expected R<number>=<value>");
        int reg = 0;
        int32_t value = 0;
        const std::string_view name = line.substr(1, eq - 1);
        const std::string_view number = line.substr(eq + 1);
        auto r1 = std::from_chars(name.data(), name.data() + name.size(), reg);
        auto r2 = std::from_chars(number.data(), number.data() + number.size(), value);
        if (r1.ec != std::errc() || r1.ptr != name.data() + name.size() || name.empty())
            return refuse(where + "bad register number");
        if (r2.ec != std::errc() || r2.ptr != number.data() + number.size() || number.empty())
            return refuse(where + "bad value");
        const int index = reg - kRetainedFirst;
        if (index < 0 || index >= kRetainedCount) return refuse(where + "not a retained register");
        if (seen[static_cast<size_t>(index)]) return refuse(where + "register given twice");
        seen[static_cast<size_t>(index)] = true;
        settings[static_cast<size_t>(index)] = value;
    }
    for (int i = 0; i < kRetainedCount; ++i) {
        if (!seen[static_cast<size_t>(i)])
            return refuse("R" + std::to_string(kRetainedFirst + i) + " is missing");
    }
    return settings;
}

bool WriteStateFile(const std::string& path, const RetainedSettings& settings, std::string* error) {
    const std::string text = RetainedToText(settings);
    const std::string temp = path + ".tmp";
    auto failed = [&](const char* what) {
        if (error) *error = std::string(what) + " " + temp + ": " + std::strerror(errno);
        return false;
    };
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failed("cannot create");
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return failed("cannot write");
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        return failed("cannot finish");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return failed("cannot rename");
    }
    return true;
}

std::optional<RetainedSettings> ReadStateFile(const std::string& path, bool* missing,
                                              std::string* error) {
    if (missing) *missing = false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT && missing) *missing = true;
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return RetainedFromText(text.str(), error);
}

}  // namespace softplc::server
