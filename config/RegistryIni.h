// Per-user registry values, read and written as text in sections of a key: the Windows
// registry under HKEY_CURRENT_USER, or on other systems one INI file per key in the
// user's configuration folder ("Software\Toravel" -> .../Toravel/Registry/Software/Toravel.ini).
// The INI file is read and changed by IniText (config/IniText.h, which lists its rules): a
// value is the rest of its line exactly as typed, and only the lines of values that changed
// are rewritten.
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
    // "@Variant(...)" or "@ByteArray(...)" in the INI file) fails and stays as it is.
    // Returns false and fills error in that case (error may be null).
    bool readString(const QString& section, const QString& ident, const QString& fallback,
                    QString& out, InvalidDataType* error = nullptr);
    // Same, but a non-text value simply yields the default.
    QString readStringOr(const QString& section, const QString& ident, const QString& fallback);
    // False when the INI file cannot hold the value (a line break in it, see IniText): the
    // value stored before stays.
    bool writeString(const QString& section, const QString& ident, const QString& value);
    bool sectionExists(const QString& section);
    bool valueExists(const QString& section, const QString& ident);
    // Stores the values written since opening; false when they could not be stored. The INI
    // file is read again first and only the values changed here are put into it: what another
    // window, another station or an editor changed meanwhile stays, and a file that cannot be
    // read is not written over. Called by the destructor.
    bool close();

    // Where a key lives on this system (the INI file path, or the registry path).
    static QString location(const QString& key);

  private:
    struct Store;
    std::unique_ptr<Store> store_;
};

// "Sim": any value that reads as a non-zero whole number turns the switch on.
bool SimSwitchFromText(const QString& text);

}  // namespace config
