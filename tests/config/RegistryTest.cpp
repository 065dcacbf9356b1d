// Per-user registry values: text in, the same text out.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "config/DataDir.h"
#include "config/RegistryIni.h"
#include "tests/support/TestEnvironment.h"

namespace {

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
    EXPECT_TRUE(key.readString("Nope", "Missing", "fallback", out));
    EXPECT_EQ(out, "fallback");
}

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
            {"List", "a, b"}, {"Path", "C:\\Skid\\"}, {"Note", "on; off "}, {"Quoted", "\"x\""}};
        for (const auto& [name, text] : typed) {
            EXPECT_TRUE(key.readString("Skid", name, "", out)) << name;
            EXPECT_EQ(out, text) << name;
            key.writeString("Skid", name, text);  // the same text: the line stays as typed
        }
        key.writeString("Skid", "New", "a, b ");
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray after = file.readAll();
    EXPECT_TRUE(after.startsWith("; typed by hand\n[Skid]\nSim=@Variant(")) << after.toStdString();
    EXPECT_TRUE(after.contains("\nList=a, b\nPath=C:\\Skid\\\nNote=on; off \nQuoted=\"x\"\n"))
        << after.toStdString();
    EXPECT_EQ(config::RegistryIni(config::kZuvKey).readStringOr("Skid", "New", ""), "a, b ");
}

TEST(RegistryIni, SimSwitchReadsWholeNumbers) {
    const std::pair<const char*, bool> cases[] = {{"2", true},   {"1", true}, {"-1", true},
                                                  {"0", false},  {"", false}, {"abc", false},
                                                  {"1.5", false}};
    for (const auto& [text, on] : cases) EXPECT_EQ(config::SimSwitchFromText(text), on) << text;
}

TEST(DataDir, ClipPathIsPlainConcatenation) {
    const QString sep = QDir::separator();
    EXPECT_EQ(config::ClipPath("C:\\Skid\\"), "C:\\Skid\\" + sep + "Skid6.avi");
    EXPECT_EQ(config::ClipPath("/opt/skid"), "/opt/skid" + sep + "Skid6.avi");
}

}  // namespace
