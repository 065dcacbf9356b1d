/*
 * Stores, restores, defaults and checks the block of retentive settings in PLC memory, and turns
 * it into text with one "R205=600" line per register and back. Element i of a RetentiveSettings
 * always stands for register kSettingsFirst + i. The text reader walks the input one line at a
 * time and fills a local array. It refuses the whole text at the first bad, out-of-block,
 * duplicate or unterminated line, or when any register is missing at the end. Fail puts the line
 * number into the error text.
 */
#include "softplc/SkidRetentive.h"

#include <charconv>

namespace softplc {

namespace {

// Only a trailing '\r' is stripped, besides spaces and tabs at both ends, so lines with CR LF
// endings parse like lines with LF endings.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Accepts one leading plus sign, and from_chars must consume the whole rest: "+600" gives 600,
// while "", "+", "12x" and values outside the int32 range fail.
bool ParseInt(std::string_view s, int32_t& value) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);  // from_chars takes no plus sign
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// "R205" for register 205. Built by appending: prepending "R" to a temporary trips a false
// overlap warning in g++ 12 at -O3.
std::string RegisterName(int32_t address) {
    std::string name = "R";
    name += std::to_string(address);
    return name;
}

// Returns nullopt so a caller can write "return Fail(...)" from a function returning an optional;
// *error is written only when a pointer was passed.
std::nullopt_t Fail(std::string* error, int lineNo, const std::string& why) {
    if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
    return std::nullopt;
}

}  // namespace

RetentiveSettings SaveRetentive(const PlcMemory& memory) {
    RetentiveSettings settings{};
    for (int i = 0; i < kSettingsCount; ++i) settings[i] = memory.reg(kSettingsFirst + i);
    return settings;
}

void LoadRetentive(PlcMemory& memory, const RetentiveSettings& settings) {
    for (int i = 0; i < kSettingsCount; ++i) memory.reg(kSettingsFirst + i) = settings[i];
}

RetentiveSettings DefaultSettings() {
    RetentiveSettings settings{};
    // Entry i of skid::kSettingPoints gives the default for register kSettingsFirst + i.
    for (int i = 0; i < kSettingsCount; ++i) settings[i] = skid::kSettingPoints[i]->factoryDefault;
    return settings;
}

bool SettingsBlank(const PlcMemory& memory) {
    for (int i = 0; i < kSettingsCount; ++i) {
        // The first nonzero register ends the check.
        if (memory.reg(kSettingsFirst + i) != 0) return false;
    }
    return true;
}

std::string RetentiveToText(const RetentiveSettings& settings) {
    std::string text;
    for (int i = 0; i < kSettingsCount; ++i) {
        text += RegisterName(kSettingsFirst + i);
        text += '=';
        text += std::to_string(settings[i]);
        text += '\n';
    }
    return text;
}

std::optional<RetentiveSettings> RetentiveFromText(std::string_view text, std::string* error) {
    RetentiveSettings settings{};
    std::array<bool, kSettingsCount> seen{};
    int lineNo = 0;
    // The text is consumed from the front. lineNo counts skipped lines too, so an error points at
    // the line as it stands in the file.
    while (!text.empty()) {
        ++lineNo;
        const size_t eol = text.find('\n');
        // Every line the host writes ends in a line end; a last line without one is what
        // a file cut short looks like ("R221=10" of "R221=1000"), so it is not trusted.
        if (eol == std::string_view::npos && !Trim(text).empty()) {
            return Fail(error, lineNo, "line is cut off (no line end)");
        }
        // When eol is npos the rest is blank at this point, because of the check above, and substr
        // takes all of it.
        std::string_view line = Trim(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        // Trimming comes first, so a '#' line that is indented is still a comment.
        if (line.empty() || line.front() == '#') continue;

        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) return Fail(error, lineNo, "no '=' in the line");
        std::string_view name = Trim(line.substr(0, eq));
        // A digit must follow the R. Without that check, "R+205" would pass, because ParseInt
        // drops the plus sign.
        if (name.size() < 2 || (name.front() != 'R' && name.front() != 'r') || name[1] < '0' ||
            name[1] > '9') {
            return Fail(error, lineNo, "not a register name");
        }
        int32_t address = 0;
        // For example, "r205" gives index 5, while "R222" lies past the block and fails.
        if (!ParseInt(name.substr(1), address) || address < kSettingsFirst ||
            address >= kSettingsFirst + kSettingsCount) {
            return Fail(error, lineNo, "not one of R200..R221");
        }
        const int index = address - kSettingsFirst;
        // A second line for the same register is refused even when its value is the same.
        if (seen[index]) return Fail(error, lineNo, RegisterName(address) + " twice");
        int32_t value = 0;
        if (!ParseInt(Trim(line.substr(eq + 1)), value)) {
            return Fail(error, lineNo, "value is no whole 32-bit number");
        }
        // A register counts as seen only once its value has parsed.
        seen[index] = true;
        settings[index] = value;
    }
    // Only the lowest missing register is named in the error.
    for (int i = 0; i < kSettingsCount; ++i) {
        if (!seen[i]) {
            if (error) *error = RegisterName(kSettingsFirst + i) + " is missing";
            return std::nullopt;
        }
    }
    return settings;
}

}  // namespace softplc
