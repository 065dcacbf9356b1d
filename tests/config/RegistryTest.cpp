// Per-user registry values: text in, the same text out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "config/DataDir.h"
#include "config/RegistryIni.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The first key is gone before the second opens, so the texts the second reads come from the key's
// file.
TEST(RegistryIni, TextsComeBackAsWrittenAndMissingValuesGiveTheDefault) {
    testenv::ClearConfig();
    const QStringList texts = {
        "Power fail, UPS backup active", "",    "  spaced  ", "a=b;c", "Reserve ",
        "quote \" and \\ back",          "°C º"};
    {
        config::RegistryIni key(config::kToravelKey);
        for (int i = 0; i < texts.size(); ++i)
            key.writeString("Events", QString::number(i), texts[i]);
    }
    config::RegistryIni key(config::kToravelKey);
    for (int i = 0; i < texts.size(); ++i) {
        QString out;
        ASSERT_TRUE(key.readString("Events", QString::number(i), "x", out));
        EXPECT_EQ(out, texts[i]);
    }
    QString out;
    // For a missing section and name, readString still returns true and hands back the default;
    // false is kept for typed values.
    EXPECT_TRUE(key.readString("Nope", "Missing", "fallback", out));
    EXPECT_EQ(out, "fallback");
}

// A value starting "@Variant(" makes readString return false and fill the error with the value's
// name. The other hand-typed lines read as they stand, except a wholly quoted one, which reads
// unquoted.
TEST(RegistryIni, ATypedValueIsReportedAndTypedTextIsTakenAsItStands) {
    testenv::ClearConfig();
    { config::RegistryIni create(config::kZuvKey); }
    QFile file(config::RegistryIni::location(config::kZuvKey));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(
        "; typed by hand\n[Skid]\nSim=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\nList=a, b\n"
        "Path=C:\\Skid\\\nNote=on; off \nQuoted=\"x\"\n");
    file.close();
    {
        config::RegistryIni key(config::kZuvKey);
        QString out;
        config::InvalidDataType error;
        EXPECT_FALSE(key.readString("Skid", "Sim", "0", out, &error));
        EXPECT_EQ(error.message(), "Invalid data type for 'Sim'");
        const std::pair<const char*, const char*> typed[] = {
            {"List", "a, b"},
            {"Path", "C:\\Skid\\"},
            {"Note", "on; off "},
            {"Quoted", "x"}};  // the whole value quoted: as earlier versions wrote it
        for (const auto& [name, text] : typed) {
            EXPECT_TRUE(key.readString("Skid", name, "", out)) << name;
            EXPECT_EQ(out, text) << name;
            // Writing back the text as read leaves the line alone, so "Quoted=\"x\"" stays quoted
            // although it reads "x".
            key.writeString("Skid", name, text);  // the same text: the line stays as typed
        }
        key.writeString("Skid", "New", "a, b ");
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    // The typed Sim line survives the key's writes byte for byte.
    EXPECT_TRUE(after.startsWith("; typed by hand\n[Skid]\nSim=@Variant(")) << after.toStdString();
    EXPECT_TRUE(after.contains("\nList=a, b\nPath=C:\\Skid\\\nNote=on; off \nQuoted=\"x\"\n"))
        << after.toStdString();
    EXPECT_EQ(config::RegistryIni(config::kZuvKey).readStringOr("Skid", "New", ""), "a, b ");
}

QString KeyFile() {
    return config::RegistryIni::location(config::kToravelKey);
}

// Replaces the whole file with the given bytes, as a hand edit would. It is also used between two
// open keys.
void TypeKeyFile(const QByteArray& bytes) {
    { config::RegistryIni create(config::kToravelKey); }
    QFile file(KeyFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray KeyFileBytes() {
    QFile file(KeyFile());
    // An unreadable file gives a marker text rather than empty bytes, so a comparison cannot pass
    // by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// As an operator typed it, in an editor that saved some lines in Latin-1.
const QByteArray kHandTyped =
    "; station values\r\n"
    "[Dir]\r\n"
    "DataDir=C:\\new\\table\r\n"
    "CommonDir=back\\\\slash\r\n"
    "[Events]\r\n"
    "EventTxt2=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)\r\n"
    "EventTxt4=Power fail, UPS backup active\r\n"
    "EventTxt5=\"Water\" temp. = high; check\r\n"
    "EventTxt11=F\xfcllstand\r\n"
    "EventTxt12=20 \xc2\xb0"
    "C\r\n"
    "EventTxt37=Reserve \r\n"
    "EventTxt38=\r\n"
    "[Mine]\r\n"
    "Anything=goes\r\n";

// Each value is read and written back unchanged, then one value is changed. The expected file is
// kHandTyped with only the EventTxt37 line swapped, while the Latin-1 line, the typed line and the
// comment keep their bytes.
TEST(RegistryIni, HandTypedValuesReadAsTypedAndACloseRewritesOnlyTheChangedLine) {
    testenv::ClearConfig();
    TypeKeyFile(kHandTyped);
    const std::pair<const char*, QString> typed[] = {
        {"Dir/DataDir", "C:\\new\\table"},
        {"Dir/CommonDir", "back\\\\slash"},
        {"Events/EventTxt4", "Power fail, UPS backup active"},
        {"Events/EventTxt5", "\"Water\" temp. = high; check"},
        {"Events/EventTxt11", QString::fromUtf8("Füllstand")},
        {"Events/EventTxt12", QString::fromUtf8("20 °C")},
        {"Events/EventTxt37", "Reserve "},
        {"Events/EventTxt38", ""},
    };
    {
        config::RegistryIni key(config::kToravelKey);
        for (const auto& [path, text] : typed) {
            const QStringList name = QString(path).split('/');
            QString out;
            EXPECT_TRUE(key.readString(name[0], name[1], "default", out)) << path;
            EXPECT_EQ(out, text) << path;
            // Written back as read, as the main window does at close.
            EXPECT_TRUE(key.writeString(name[0], name[1], out)) << path;
        }
        EXPECT_TRUE(key.writeString("Events", "EventTxt37", "Spare"));
        EXPECT_TRUE(key.close());
    }
    QByteArray expected = kHandTyped;
    expected.replace("EventTxt37=Reserve \r\n", "EventTxt37=Spare\r\n");
    EXPECT_EQ(KeyFileBytes(), expected);
}

// In these cases, values starting "@Variant(" or "@ByteArray(" are reported as typed, and
// readStringOr falls back to the default. A doubled '@', a leading blank, text in front or another
// '@' word read as plain text. A write to the next value keeps the typed line intact.
TEST(RegistryIni, AValueThatIsNotTextIsNamedAndKept) {
    const struct {
        const char* stored;
        bool text;
    } cases[] = {
        {"@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x5)", false},
        {"@ByteArray(\\x1\\x2)", false},
        {"@Variant(", false},
        {"@@Variant(x)", true},
        {" @Variant(x)", true},
        {"see @Variant(x)", true},
        {"@Rectangle", true},
    };
    for (const auto& c : cases) {
        // Clearing the configuration in each round gives every case its own file.
        testenv::ClearConfig();
        const QByteArray file =
            QByteArray("[Events]\nEventTxt2=") + c.stored + "\nEventTxt3=Mine\n";
        TypeKeyFile(file);
        {
            config::RegistryIni key(config::kToravelKey);
            QString out;
            config::InvalidDataType error;
            EXPECT_EQ(key.readString("Events", "EventTxt2", "Collect failure", out, &error), c.text)
                << c.stored;
            if (c.text) {
                EXPECT_EQ(out, c.stored);
            } else {
                EXPECT_EQ(error.message(), "Invalid data type for 'EventTxt2'") << c.stored;
                EXPECT_EQ(key.readStringOr("Events", "EventTxt2", "Collect failure"),
                          "Collect failure");
            }
            EXPECT_EQ(key.readStringOr("Events", "EventTxt3", ""), "Mine");
            key.writeString("Events", "EventTxt3", "Mine too");
        }
        QByteArray expected = file;
        expected.replace("EventTxt3=Mine\n", "EventTxt3=Mine too\n");
        EXPECT_EQ(KeyFileBytes(), expected) << c.stored;
    }
}

TEST(RegistryIni, AValueWithALineBreakIsRefusedAndTheStoredOneStays) {
    testenv::ClearConfig();
    TypeKeyFile("[Events]\nEventTxt37=Reserve \n");
    // Each broken text is refused for the existing value and for a new one. The new value is never
    // created, and close still succeeds while leaving the file exactly as typed.
    for (const char* broken : {"two\nlines", "two\r\nlines", "ends\r"}) {
        {
            config::RegistryIni key(config::kToravelKey);
            EXPECT_FALSE(key.writeString("Events", "EventTxt37", broken));
            EXPECT_FALSE(key.writeString("Events", "EventTxt38", broken));
            EXPECT_EQ(key.readStringOr("Events", "EventTxt37", ""), "Reserve ");
            EXPECT_FALSE(key.valueExists("Events", "EventTxt38"));
            EXPECT_TRUE(key.close());
        }
        EXPECT_EQ(KeyFileBytes(), "[Events]\nEventTxt37=Reserve \n");
    }
}

// Two keys on one file each store only their own changes. A write equal to the stored text, or
// changed and then changed back, is no change, so first stores only View/Size. Its close works on
// the file as it then stands, keeping second's "changed" and the later "by hand".
TEST(RegistryIni, EachOpenKeyStoresOnlyTheValuesItChanged) {
    testenv::ClearConfig();
    TypeKeyFile("[Dir]\nDataDir=C:\\Skid\\\n[Events]\nEventTxt1=one\nEventTxt2=two\n");
    config::RegistryIni first(config::kToravelKey);
    config::RegistryIni second(config::kToravelKey);
    EXPECT_TRUE(first.writeString("View", "Size", "150"));
    EXPECT_TRUE(first.writeString("Events", "EventTxt1", "one"));  // as it was
    EXPECT_TRUE(first.writeString("Events", "EventTxt2", "other"));
    EXPECT_TRUE(first.writeString("Events", "EventTxt2", "two"));  // and back again
    EXPECT_TRUE(second.writeString("Events", "EventTxt1", "changed"));
    EXPECT_TRUE(second.writeString("Dir", "DataDir", "C:\\Skid\\"));
    EXPECT_TRUE(second.close());
    TypeKeyFile(KeyFileBytes().replace("EventTxt2=two", "EventTxt2=by hand"));
    EXPECT_TRUE(first.close());
    EXPECT_EQ(KeyFileBytes(),
              "[Dir]\nDataDir=C:\\Skid\\\n[Events]\nEventTxt1=changed\nEventTxt2=by hand\n\n"
              "[View]\nSize=150\n");
}

// With a folder in the file's place, a close with nothing to store still succeeds, while a close
// with a change fails and leaves the folder where it was.
TEST(RegistryIni, AKeyThatCannotBeStoredSaysSo) {
    testenv::ClearConfig();
    QDir().mkpath(KeyFile());  // a folder where the key's file belongs
    config::RegistryIni key(config::kToravelKey);
    EXPECT_TRUE(key.close());  // nothing to store
    key.writeString("View", "Size", "150");
    EXPECT_FALSE(key.close());
    EXPECT_TRUE(QFileInfo(KeyFile()).isDir());
}

// Any nonzero whole number, negative included, switches simulation on; zero, empty, non-numeric
// and fractional text switch it off.
TEST(RegistryIni, SimSwitchReadsWholeNumbers) {
    const std::pair<const char*, bool> cases[] = {{"2", true},   {"1", true}, {"-1", true},
                                                  {"0", false},  {"", false}, {"abc", false},
                                                  {"1.5", false}};
    for (const auto& [text, on] : cases) EXPECT_EQ(config::SimSwitchFromText(text), on) << text;
}

// The folder, QDir::separator() and "Skid6.avi" are joined as given, so a folder already ending in
// a backslash still gets a separator added.
TEST(DataDir, ClipPathIsPlainConcatenation) {
    const QString sep = QDir::separator();
    EXPECT_EQ(config::ClipPath("C:\\Skid\\"), "C:\\Skid\\" + sep + "Skid6.avi");
    EXPECT_EQ(config::ClipPath("/opt/skid"), "/opt/skid" + sep + "Skid6.avi");
}

}  // namespace
