// Section [PlantNetwork] of Toravel.ini: what a hand-written section means, what is refused
// and why, that writing it leaves the PLC link's section alone, and the password file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "plant/PlantSettings.h"

namespace plant {
namespace {

// Puts the text in Toravel.ini under the temporary directory and returns its path. The QFile is
// closed when it goes out of scope, so the text is on disk before the caller reads it. A failed
// open is recorded as a test failure, but the path is still returned.
QString Write(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath("Toravel.ini");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    return path;
}

TEST(PlantSettingsTest, AHandWrittenSectionIsEnoughAndTheRestHasDefaults) {
    QTemporaryDir dir;
    const SettingsRead read =
        ReadPlantSettings(Write(dir, "[PlantNetwork]\nEnabled=1\nHost=broker.plant\nPort=1884\n"));
    ASSERT_EQ(read.result, SettingsResult::Ok) << read.problem.toStdString();
    EXPECT_TRUE(read.settings.enabled);
    // A Port written in the section is used as it stands.
    EXPECT_EQ(EffectivePort(read.settings), 1884);
    // Without a GroupId the group is "Toravel".
    EXPECT_EQ(EffectiveGroup(read.settings), "Toravel");
    // Without a NodeId the node's id comes from the skid number: 7 gives "Skid7". With no skid
    // number known, the id is empty.
    EXPECT_EQ(NodeIdFor(read.settings, 7), "Skid7");
    EXPECT_EQ(NodeIdFor(read.settings, std::nullopt), "");
    // The client id joins "toravel", the group and the node with '-'.
    EXPECT_EQ(ClientIdFor(read.settings, "Skid7"), "toravel-Toravel-Skid7");

    // Here only tls is set and no port is given. The effective port then follows TLS: 8883 with
    // it, 1883 without.
    PlantSettings tls;
    tls.tls = true;
    EXPECT_EQ(EffectivePort(tls), 8883);
    EXPECT_EQ(EffectivePort(PlantSettings{}), 1883);
}

TEST(PlantSettingsTest, WhatCannotBeUsedIsSaidAndNothingStarts) {
    struct Case {
        const char* text;
        SettingsResult result;
        // The problem text only has to contain this fragment. An empty fragment matches any text.
        const char* problem;  // part of the sentence
    };
    const Case cases[] = {
        {"[GoOnline]\nDriver=Simulated\n", SettingsResult::NoSection, ""},
        {"[PlantNetwork]\nEnabled=1\nHost=h\nPrt=1883\n", SettingsResult::UnknownKey, "Prt"},
        {"[PlantNetwork]\nEnabled=1\nHost=h\nPort=70000\n", SettingsResult::BadValue, "Port=70000"},
        {"[PlantNetwork]\nEnabled=1\nHost=h\nPort=abc\n", SettingsResult::BadValue, "Port=abc"},
        {"[PlantNetwork]\nEnabled=yes please\nHost=h\n", SettingsResult::BadValue, "Enabled"},
        {"[PlantNetwork]\nEnabled=1\n", SettingsResult::BadValue, "no Host"},
        {"[PlantNetwork]\nEnabled=1\nHost=h\nNodeId=Skid/7\n", SettingsResult::BadValue, "NodeId"},
        {"[PlantNetwork]\nEnabled=1\nHost=h\nGroupId=#\n", SettingsResult::BadValue, "GroupId"},
        {"[PlantNetwork]\nEnabled=1\nHost=h\nCertFile=c.pem\nTls=1\n", SettingsResult::BadValue,
         "KeyFile"},
        {"[PlantNetwork]\nEnabled=1\nHost=h\nCaFile=ca.pem\n", SettingsResult::BadValue, "Tls=1"},
        // Off, an unfinished section is no problem.
        {"[PlantNetwork]\nEnabled=0\n", SettingsResult::Ok, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const SettingsRead read = ReadPlantSettings(Write(dir, c.text));
        EXPECT_EQ(read.result, c.result) << c.text;
        EXPECT_TRUE(read.problem.contains(c.problem))
            << c.text << " -> " << read.problem.toStdString();
        // A refused section always leaves enabled false, so no publisher starts from it.
        if (c.result != SettingsResult::Ok) {
            EXPECT_FALSE(read.settings.enabled) << c.text;
        }
        // Every result, Ok included, must have its own text.
        EXPECT_STRNE(SettingsResultText(read.result), "unknown result");
    }
}

TEST(PlantSettingsTest, WritingKeepsTheLinksSectionAndNeverThePassword) {
    QTemporaryDir dir;
    const QString path =
        Write(dir, "[GoOnline]\nDriver=ModbusTCP\nHost=10.0.0.7\n\n[PlantNetwork]\nOld=1\n");
    PlantSettings s;
    s.enabled = true;
    s.host = "broker";
    s.user = "station";
    s.passwordFile = "/home/op/.config/Toravel/broker.pw";
    ASSERT_EQ(WritePlantSettings(path, s), SettingsResult::Ok);
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.value("GoOnline/Driver").toString(), "ModbusTCP");
    EXPECT_EQ(ini.value("GoOnline/Host").toString(), "10.0.0.7");
    // Writing replaces the whole [PlantNetwork] section, so the unknown key Old is dropped.
    EXPECT_FALSE(ini.contains("PlantNetwork/Old"));
    const SettingsRead back = ReadPlantSettings(path);
    ASSERT_EQ(back.result, SettingsResult::Ok) << back.problem.toStdString();
    EXPECT_EQ(back.settings.host, "broker");
    // Only the file's path is stored and read back, never its contents.
    EXPECT_EQ(back.settings.passwordFile, s.passwordFile);
    // The default port stays the default: switching TLS on later makes it 8883.
    EXPECT_FALSE(ini.contains("PlantNetwork/Port"));
    // No key may name a password, except PasswordFile itself.
    for (const QString& key : ini.allKeys())
        EXPECT_TRUE(!key.contains("Password") || key == "PlantNetwork/PasswordFile")
            << key.toStdString();
}

TEST(PlantSettingsTest, APasswordFileOthersMayReadIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("broker.pw");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two lines are written. Only the first, "s3cret", is taken as the password.
    file.write("s3cret\nsecond line\n");
    file.close();
    struct Case {
        mode_t mode;
        PasswordResult result;
    };
    // Any permission bit for group or others is refused, whether read or write: 0640, 0604 and
    // 0602 all fail. Only owner-only modes such as 0600 and 0400 pass.
    for (const Case& c :
         {Case{0644, PasswordResult::OthersCanRead}, Case{0640, PasswordResult::OthersCanRead},
          Case{0604, PasswordResult::OthersCanRead}, Case{0602, PasswordResult::OthersCanRead},
          Case{0600, PasswordResult::Ok}, Case{0400, PasswordResult::Ok}}) {
        // Each case sets the full mode on the same file, so no case depends on the one before it.
        ASSERT_EQ(::chmod(path.toLocal8Bit().constData(), c.mode), 0);
        const PasswordRead read = ReadPasswordFile(path);
        EXPECT_EQ(read.result, c.result) << std::oct << c.mode;
        if (c.result == PasswordResult::Ok) {
            EXPECT_EQ(read.password, "s3cret");
        } else {
            EXPECT_TRUE(read.password.empty());
            // The refusal message tells the user how to tighten the mode.
            EXPECT_TRUE(read.message.contains("chmod 600")) << read.message.toStdString();
        }
    }
    // A missing path gives NotFound, and a directory gives NotAFile.
    EXPECT_EQ(ReadPasswordFile(dir.filePath("none")).result, PasswordResult::NotFound);
    EXPECT_EQ(ReadPasswordFile(dir.path()).result, PasswordResult::NotAFile);
}

}  // namespace
}  // namespace plant
