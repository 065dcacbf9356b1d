// A registry key's INI text: values read as the file holds them, and a change touches only
// its own line.
#include <gtest/gtest.h>

#include "config/IniText.h"

namespace {

using config::IniText;
using Write = IniText::Write;

// Percent-encodes every byte except the listed punctuation and line feed, so a failing message
// shows a carriage return as %0D and a Latin-1 or UTF-8 byte as %XX instead of hiding it.
std::string Shown(const QByteArray& bytes) {
    return bytes.toPercentEncoding(" =[];,\\\"\n").toStdString();
}

// Valid UTF-8 reads as UTF-8, and any other byte sequence reads as Latin-1 for the whole value.
// For example, "caf\xc3\xa9 \xfc" holds one stray byte, so even its valid pair shows as "Ã©".
// Backslashes, blanks, ';', '=' and '@' are kept as typed; only the exact quoted form is unquoted.
TEST(IniText, AValueIsTheRestOfItsLineAsTheFileHoldsIt) {
    const struct {
        QByteArray typed;  // after "Name="
        QString reads;
    } cases[] = {
        {"F\xfcllstand", QString::fromUtf8("Füllstand")},      // Latin-1
        {"F\xc3\xbcllstand", QString::fromUtf8("Füllstand")},  // UTF-8
        {"20 \xb0"
         "C",
         QString::fromUtf8("20 °C")},                           // Latin-1 degree sign
        {"caf\xc3\xa9 \xfc", QString::fromUtf8("cafÃ© ü")},     // not all UTF-8: Latin-1
        {"end \xc3", QString::fromUtf8("end Ã")},               // UTF-8 cut short
        {"\xed\xa0\x80", QString::fromLatin1("\xed\xa0\x80")},  // an encoded surrogate
        {"\xef\xbb\xbfmark", QChar(0xfeff) + QString("mark")},  // a mark starting a value
        {"C:\\new\\table", "C:\\new\\table"},
        {"back\\\\slash", "back\\\\slash"},
        {"C:\\Skid\\", "C:\\Skid\\"},
        {"x\\", "x\\"},
        {"Reserve ", "Reserve "},
        {"  both  ", "  both  "},
        {"tab\there\t", "tab\there\t"},
        {"Power fail, UPS backup active", "Power fail, UPS backup active"},
        {"Door; closed", "Door; closed"},
        {"a=b=c", "a=b=c"},
        {"", ""},
        {"\"Water\" temp. \\ high", "\"Water\" temp. \\ high"},
        // The quoted form earlier versions wrote: read as the text it stood for.
        {"\"Reserve \"", "Reserve "},
        {"\"a, b\"", "a, b"},
        {"\"x\"", "x"},
        {"\"C:\\\\Skid\\\\\"", "C:\\Skid\\"},
        {"\"say \\\"hi\\\"\"", "say \"hi\""},
        {"\"\"", ""},
        // Not exactly that form: read as typed.
        {"\"a\"b\"", "\"a\"b\""},
        {"\"a\\nb\"", "\"a\\nb\""},
        {"\"open", "\"open"},
        {"\"ends escaped\\\"", "\"ends escaped\\\""},
        {"'single'", "'single'"},
        {"@@at", "@@at"},
        {"\\x41\\0", "\\x41\\0"},
        {"; not a comment", "; not a comment"},
        {"[not a section]", "[not a section]"},
    };
    for (const auto& c : cases) {
        // Each value is tried with LF, CRLF and no ending, so the line's ending never becomes part
        // of the value; "Reserve " keeps its trailing blank whether "\r" follows it or not.
        for (const QByteArray ending : {"\n", "\r\n", ""}) {
            const IniText text("[Events]\nName=" + c.typed + ending);
            EXPECT_EQ(text.value("Events", "Name"), c.reads)
                << Shown(c.typed) << " ending " << Shown(ending);
        }
    }
}

// Section and name are matched without regard to case and with blanks around them trimmed. Within
// a section the first line of a name wins: DataDir reads " D:\\Data", not "second of the name",
// and eventtxt1 does not override EventTxt1. A second [Dir] block still adds its own names.
TEST(IniText, SectionsAndNamesAreFoundAsAnOperatorWouldTypeThem) {
    const QByteArray file =
        "\xef\xbb\xbf"
        "Loose=before any section\n"
        "[Dir]\n"
        "  DataDir = D:\\Data\n"
        ";CommonDir=commented out\n"
        "DataDir=second of the name\n"
        "\n"
        "  [ Events ]  \r\n"
        "EventTxt1=one\r\n"
        "eventtxt1=again\n"
        "=no name\n"
        "no equals sign\n"
        "[Dir]\n"
        "CommonDir=second block\n"
        "[Empty]\n";
    const IniText text(file);
    const struct {
        const char* section;
        const char* name;
        // nullopt means no value at all, which differs from an empty text.
        std::optional<QString> reads;
    } cases[] = {
        {"Dir", "DataDir", " D:\\Data"},  // blanks around the name go, the value keeps its own
        {"dir", "DATADIR", " D:\\Data"},     {"Events", "EventTxt1", "one"},
        {"EVENTS", "EVENTTXT1", "one"},      {"Dir", "CommonDir", "second block"},
        {"Dir", ";CommonDir", std::nullopt}, {"Dir", "Loose", std::nullopt},
        {"", "Loose", std::nullopt},         {"Events", "no equals sign", std::nullopt},
        {"Empty", "Anything", std::nullopt}, {"Missing", "DataDir", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text.value(c.section, c.name), c.reads) << c.section << "/" << c.name;
    // A section counts even with no values in it, and it is matched like a name; a loose name or
    // the empty string before any section is not a section.
    for (const char* section : {"Dir", "events", "Empty"}) EXPECT_TRUE(text.hasSection(section));
    for (const char* section : {"Missing", "Loose", ""}) EXPECT_FALSE(text.hasSection(section));
    // Parsing and looking up never alter the bytes: the mark, the mixed endings and the odd lines
    // all come back as given.
    EXPECT_EQ(text.bytes(), file);

    // A byte order mark before the first section, as some editors save it.
    IniText marked("\xef\xbb\xbf[View]\r\nSize=150\r\n");
    EXPECT_EQ(marked.value("View", "Size"), "150");
    // The byte order mark in front of the first header does not hide [View], and the rewrite keeps
    // both the mark and the line's CRLF.
    EXPECT_EQ(marked.setValue("View", "Size", "200"), Write::Changed);
    EXPECT_EQ(marked.bytes(), "\xef\xbb\xbf[View]\r\nSize=200\r\n");
}

// A hand-kept file: every kind of line the station does not write itself.
const QByteArray kTyped =
    "\xef\xbb\xbf; kept by the operator\r\n"
    "Loose=before any section\n"
    "[Dir]\n"
    "  DataDir = C:\\new\\table\n"
    "\n"
    "[Events]\r\n"
    "EventTxt4=Power fail, UPS backup active\n"
    "EventTxt11=F\xfcllstand\n"
    "EventTxt12=back\\\\slash\n"
    "EventTxt37=Reserve \n"
    "; the ones below are mine\n"
    "\n"
    "[Unknown]\n"
    "Odd line\n"
    "Last=no line feed";

// Setting a value to the text it already reads as is Unchanged and writes nothing, even for the
// Latin-1 line: "F\xfcllstand" reads as "Füllstand", so the two compare equal.
TEST(IniText, ChangingOneValueLeavesEveryOtherByteAsItWas) {
    IniText text(kTyped);
    // The same texts again: nothing changes, the Latin-1 line included.
    const std::pair<const char*, QString> same[] = {
        {"EventTxt4", "Power fail, UPS backup active"},
        {"EventTxt11", QString::fromUtf8("Füllstand")},
        {"EventTxt12", "back\\\\slash"},
        {"EventTxt37", "Reserve "},
    };
    for (const auto& [name, value] : same)
        EXPECT_EQ(text.setValue("Events", name, value), Write::Unchanged) << name;
    // The leading blank in " C:\\new\\table" belongs to the value, because only the blanks around
    // the name are dropped.
    EXPECT_EQ(text.setValue("dir", "datadir", " C:\\new\\table"), Write::Unchanged);
    EXPECT_EQ(text.bytes(), kTyped);

    const struct {
        const char* section;
        const char* name;
        QString value;
        QByteArray before;
        QByteArray after;
    } changes[] = {
        {"Events", "EventTxt11", QString::fromUtf8("Füllstand hoch"), "EventTxt11=F\xfcllstand\n",
         "EventTxt11=F\xc3\xbcllstand hoch\n"},
        {"Dir", "DataDir", "D:\\", "  DataDir = C:\\new\\table\n", "  DataDir =D:\\\n"},
        {"Unknown", "Last", "now", "Last=no line feed", "Last=now"},
    };
    // Each change starts from a fresh copy, so the expected file is kTyped with exactly one line
    // swapped. The rows show that new text is stored as UTF-8, that everything up to and including
    // '=' is kept as typed, indentation included, and that the line keeps its own ending or its
    // lack of one.
    for (const auto& c : changes) {
        IniText changed(kTyped);
        ASSERT_EQ(changed.setValue(c.section, c.name, c.value), Write::Changed) << c.name;
        QByteArray expected = kTyped;
        ASSERT_TRUE(expected.contains(c.before));
        expected.replace(c.before, c.after);
        EXPECT_EQ(Shown(changed.bytes()), Shown(expected)) << c.name;
        // Parsing the new bytes again gives the written text, so the UTF-8 that replaced the
        // Latin-1 line reads back correctly.
        EXPECT_EQ(IniText(changed.bytes()).value(c.section, c.name), c.value) << c.name;
    }
}

// A new name goes straight after the last value line of its section, before any comment or blank
// line that follows it. An unterminated last line is first ended, and a missing section is added
// at the end after a blank line. In this file every added line ends in CRLF.
TEST(IniText, NewValuesGoToTheirSectionAndNewSectionsToTheEnd) {
    IniText text(kTyped);
    ASSERT_EQ(text.setValue("Events", "EventTxt0", "Collect failure"), Write::Changed);
    ASSERT_EQ(text.setValue("Unknown", "Added", "x"), Write::Changed);
    ASSERT_EQ(text.setValue("View", "Size", "150"), Write::Changed);
    ASSERT_EQ(text.setValue("View", "Mode", "a, b "), Write::Changed);
    QByteArray expected = kTyped;
    expected.replace("EventTxt37=Reserve \n", "EventTxt37=Reserve \nEventTxt0=Collect failure\r\n");
    expected.replace("Last=no line feed", "Last=no line feed\r\nAdded=x\r\n");
    expected += "\r\n[View]\r\nSize=150\r\nMode=a, b \r\n";
    EXPECT_EQ(Shown(text.bytes()), Shown(expected));

    // Simpler files end added lines with LF. A bare "\r" is completed to "\r\n", a file already
    // ending in a blank line gets no second one, and a section with no values takes the new line
    // right under its header.
    const struct {
        QByteArray file;
        QByteArray expected;
    } fresh[] = {
        {"", "[View]\nSize=150\n"},
        {"[View]", "[View]\nSize=150\n"},
        {"[Dir]\nDataDir=x\r", "[Dir]\nDataDir=x\r\n\n[View]\nSize=150\n"},
        {"[Dir]\n\n", "[Dir]\n\n[View]\nSize=150\n"},
        {"[View]\n; size below\n\n[Dir]\n", "[View]\nSize=150\n; size below\n\n[Dir]\n"},
    };
    for (const auto& c : fresh) {
        IniText added(c.file);
        ASSERT_EQ(added.setValue("View", "Size", "150"), Write::Changed) << Shown(c.file);
        EXPECT_EQ(Shown(added.bytes()), Shown(c.expected)) << Shown(c.file);
    }
}

// A break in a value, section or name is refused. So are an empty name, '=' in a name, blanks
// around a name or section, and a name starting with ';'. The pair "[y"/"z]" is refused because
// its line would read as a header. Nothing is written in any of these cases.
TEST(IniText, WhatALineCannotHoldIsRefusedAndTheOldValueStays) {
    const QByteArray file = "[Events]\nEventTxt1=old\n[x=a\n";
    const struct {
        const char* section;
        const char* name;
        const char* value;
    } refused[] = {
        {"Events", "EventTxt1", "two\nlines"},
        {"Events", "EventTxt1", "carriage\rreturn"},
        {"Events", "EventTxt1", "ends in a break\r\n"},
        {"Events", "EventTxt2", "new\nvalue"},
        {"New", "EventTxt1", "line\nbreak"},
        {"Events", "", "no name"},
        {"Events", "A=B", "x"},
        {"Events", " EventTxt2", "x"},
        {"Events", "EventTxt2 ", "x"},
        {"Events", ";EventTxt2", "x"},
        {"Events", "Two\nLines", "x"},
        {"Events", "[y", "z]"},  // the line would read as a section
        {"Two\nLines", "Name", "x"},
        {" Padded", "Name", "x"},
    };
    for (const auto& c : refused) {
        IniText text(file);
        EXPECT_EQ(text.setValue(c.section, c.name, c.value), Write::Refused)
            << c.section << "/" << c.name;
        EXPECT_EQ(text.bytes(), file) << c.section << "/" << c.name;
        EXPECT_EQ(text.value("Events", "EventTxt1"), "old");
    }
}

// Every text written into an empty IniText must read back exactly from a fresh parse of the bytes.
// This covers edge blanks, a byte order mark character, a character beyond 16 bits, a NUL, a tab,
// and "\"quoted\"", which would read as quoted if stored raw.
TEST(IniText, WrittenTextsReadBackAsTheyWere) {
    const QString texts[] = {
        "C:\\Program Files\\Common Files\\Skid\\",
        "C:\\new\\table",
        "back\\\\slash",
        " Reserve ",
        "Power fail, UPS backup active",
        "a=b;c # d",
        "\"quoted\"",
        "",
        QString::fromUtf8("Füllstand 20 °C µS/cm"),
        QChar(0xfeff) + QString("mark first"),
        QString::fromUtf8("pump \xf0\x9f\x92\xa7"),
        QString("nul") + QChar(0) + "inside",
        "\ttab",
        "@@Variant(",
    };
    // The names are EventTxt0 up to EventTxt13, one for each text.
    const auto name = [](size_t i) { return "EventTxt" + QString::number(i); };
    IniText text;
    for (size_t i = 0; i < std::size(texts); ++i)
        ASSERT_EQ(text.setValue("Events", name(i), texts[i]), Write::Changed) << i;
    for (size_t i = 0; i < std::size(texts); ++i) {
        IniText read(text.bytes());
        EXPECT_EQ(read.value("Events", name(i)), texts[i]) << i;
        // Writing the same text again is Unchanged, so setValue's comparison agrees with what
        // value() reads.
        EXPECT_EQ(read.setValue("Events", name(i), texts[i]), Write::Unchanged) << i;
    }
}

}  // namespace
