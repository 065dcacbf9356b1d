// Per-user registry values, read and written as text in sections of a key: the Windows
// registry under HKEY_CURRENT_USER, or on other systems one INI file per key in the
// user's configuration folder ("Software\Toravel" -> .../Toravel/Registry/Software/Toravel.ini).
// In the INI file a value is the rest of its line, exactly as typed: commas, semicolons,
// backslashes and trailing blanks are part of it. Values the station writes in a quoted,
// escaped form are read back as the text they encode.
#pragma once

#include <QString>
#include <memory>

namespace config {

inline constexpr const char* kToravelKey = "Software\\Toravel";
inline constexpr const char* kZuvKey = "Software\\Microsoft\\ZUV";

// Raised by ReadString when a value exists but is not text (a number, a list, binary).
struct InvalidDataType {
    QString valueName;
    QString message() const { return QString("Invalid data type for '%1'").arg(valueName); }
};

class RegistryIni {
  public:
    // Opening a key creates it when it is missing.
    explicit RegistryIni(const QString& key);
    ~RegistryIni();
    RegistryIni(const RegistryIni&) = delete;
    RegistryIni& operator=(const RegistryIni&) = delete;

    // A missing section or value yields the default; a value that is not text (a typed
    // "@Variant(...)") fails.
    // Returns false and fills error in that case (error may be null).
    bool readString(const QString& section, const QString& ident, const QString& fallback,
                    QString& out, InvalidDataType* error = nullptr);
    // Same, but a non-text value simply yields the default.
    QString readStringOr(const QString& section, const QString& ident, const QString& fallback);
    void writeString(const QString& section, const QString& ident, const QString& value);
    bool sectionExists(const QString& section);
    bool valueExists(const QString& section, const QString& ident);
    // Flushes to disk. Lines the station did not change stay as they were.
    void close();

    // Where a key lives on this system (the INI file path, or the registry path).
    static QString location(const QString& key);

  private:
    struct Store;
    std::unique_ptr<Store> store_;
};

// "Sim": any value that reads as a non-zero whole number turns the switch on.
bool SimSwitchFromText(const QString& text);

}  // namespace config
