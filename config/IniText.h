// The text of one registry key's INI file, read and changed line by line, so that an
// operator's hand edits survive the station reading and writing its values.
//
// How the station reads the file:
// - Lines end in LF or CR LF. A UTF-8 byte order mark at the start of the file is not part of
//   the first line.
// - "[Name]" on a line of its own (blanks around it allowed) starts section Name.
// - Any other line with "=" holds a value, unless it starts with ";" (a comment). The value's
//   name is the text before the first "=", without the blanks around it; the value is the rest
//   of the line after that "=", exactly as the file holds it: no escapes, no quoting, and
//   backslashes, quotes, commas, semicolons, further "=" and blanks at either end are part of it.
//   The one exception is the form earlier versions of the station wrote a value in when it had
//   blanks at its ends or a comma, semicolon or "=" in it: the whole value in double quotes,
//   with every quote and backslash inside escaped by a backslash ("Reserve " stored as
//   "\"Reserve \""). A value in exactly that form reads as the text it stands for; a text that
//   would itself read as that form is written in it.
// - Section and value names are matched without regard to case. A section that appears twice
//   is one section; of two values with the same name the first counts. Values above the first
//   section belong to none.
// - A value whose bytes are valid UTF-8 reads as UTF-8; any other value reads as Latin-1, one
//   byte one character ("F\xfcllstand" reads "Füllstand"). This is decided value by value, so a
//   line typed in an older editor reads right beside lines the station wrote.
//
// How the station changes it:
// - A write of the text a value already reads as changes nothing: the line stays byte for byte.
// - A changed value replaces only the value part of its line, in UTF-8; the name as typed, the
//   blanks before "=" and the line's ending stay.
// - A new value goes after the last value of its section (of the section's first appearance);
//   a missing section is added at the end of the file, after a blank line.
// - Every other line (comments, blank lines, unknown sections and values) is kept as it stands.
// - A value holding a line break (CR or LF) cannot be kept in one line, and a name that would
//   not read back as itself (empty, with "=" or a line break, blanks at either end, starting
//   with ";") cannot be written: such a write is refused and the text stays as it was.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace config {

class IniText {
  public:
    enum class Write { Unchanged, Changed, Refused };

    IniText() = default;
    explicit IniText(const QByteArray& bytes);

    // The file's bytes: the lines as read, with the changes made since.
    QByteArray bytes() const;

    bool hasSection(const QString& section) const;
    // The value's text, or nothing when the section holds no value of that name.
    std::optional<QString> value(const QString& section, const QString& name) const;
    Write setValue(const QString& section, const QString& name, const QString& text);

  private:
    struct Line {
        QByteArray text;    // without its ending
        QByteArray ending;  // "\n" or "\r\n"; the last line's may be "\r" or empty
    };

    qsizetype find(const QString& section, const QString& name) const;
    qsizetype insertionPoint(const QString& section) const;
    QByteArray newLineEnding() const;
    static void Terminate(Line& line, const QByteArray& ending);

    QByteArray bom_;
    QList<Line> lines_;
};

}  // namespace config
