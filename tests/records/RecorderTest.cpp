// What the recorder makes of the poll's reads and the operator's commands.
#include <gtest/gtest.h>

#include "records/Queries.h"
#include "records/Recorder.h"
#include "tests/records/RecordFixture.h"

namespace {

using recordtest::RecordFixture;
using recordtest::SamplesIn;

using RecorderEvents = RecordFixture;

TEST_F(RecorderEvents, AFlappingAlarmGivesOneEventPerChangeAndAFailedReadNone) {
    connect();
    tick(1, true, {});
    tick(1, true, {112});       // raised
    tick(1, true, {112});       // still raised: nothing
    tick(1, true, {}, false);   // status read failed: nothing, state kept
    tick(1, true, {});          // cleared
    tick(1, true, {112});       // raised again
    tick(1, true, {112, 106});  // a second alarm, text blank: the caption
    tick(1, true, {});          // both cleared
    EXPECT_EQ(recorder->statusText(), "");
    EXPECT_EQ(events(), (std::vector<QString>{
                            "connection|On-line: connection made|OK",
                            "alarm|Emergency stop|F112 raised",
                            "alarm cleared|No Emergency stop|F112 cleared",
                            "alarm|Emergency stop|F112 raised",
                            "alarm|Liquid leak|F106 raised",
                            "alarm cleared|text 19|F106 cleared",
                            "alarm cleared|No Emergency stop|F112 cleared",
                        }));
}

TEST_F(RecorderEvents, AlarmsActiveAtTheFirstReadAreRecordedAsRaised) {
    connect();
    tick(1, true, {119, 121});
    EXPECT_EQ(events(),
              (std::vector<QString>{"connection|On-line: connection made|OK",
                                    "alarm|text 15|F119 raised", "alarm|text 35|F121 raised"}));
}

TEST_F(RecorderEvents, ConnectionMadeLostWithTheReasonRestoredAndClosed) {
    connect();
    tick(1);
    tick(1, false, {}, false);  // the link times out and closes itself
    recorder->linkLost(LINK_ERR_TIMEOUT);
    recorder->offlineTick();
    recorder->offlineTick();  // offline ticks add nothing
    connect();
    tick(1);
    recorder->offlineCommand(LINK_OK);
    recorder->offlineTick();
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "connection|On-line: connection made|OK");
    EXPECT_TRUE(got[1].startsWith("connection|Connection lost|")) << got[1];
    EXPECT_TRUE(got[1].endsWith("(0x0302)")) << got[1];
    EXPECT_EQ(got[2], "connection|On-line: connection restored|OK");
    EXPECT_EQ(got[3], "connection|Off-line: disconnected by the operator|OK");
}

// A station that never reaches a skid keeps its attempts: they go to the record the journal
// shows (the one written last), or to the station's own record when the folder holds none.
TEST_F(RecorderEvents, AttemptsBeforeAnySkidIsKnownAreKept) {
    recorder->onlineCommand(LINK_ERR_CONNECT);
    recorder->offlineCommand(LINK_OK);  // Off-line while the station retried
    recorder->stationClosed();
    recorder->sync();
    const QString station = dir.filePath("Toravel-station.db");
    std::vector<QString> got = recordtest::EventsIn(station);
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_TRUE(got[0].startsWith("connection|On-line: connection failed|")) << got[0];
    EXPECT_EQ(got[1], "connection|Off-line: disconnected by the operator|OK");
    EXPECT_EQ(got[2], "connection|Station closed|off-line");
    EXPECT_EQ(recorder->databasePath(), station);  // what the journal shows

    // The next start: the folder holds skid 6's record, written last.
    connect();
    tick(1);
    recorder->offlineCommand(LINK_OK);
    recorder->sync();
    makeRecorder(dir.path());
    recorder->onlineCommand(LINK_ERR_TIMEOUT);
    recorder->sync();
    got = events();
    ASSERT_FALSE(got.empty());
    EXPECT_TRUE(got.back().startsWith("connection|On-line: connection failed|")) << got.back();
}

TEST_F(RecorderEvents, SettingsWriteRecordsEachChangedRegisterOldAndNew) {
    connect();
    int32_t block[22] = {};
    for (int i = 0; i < 22; ++i) block[i] = 10 * i;
    recorder->settingsRead(LINK_OK, block);
    block[5] = 260;   // R205 50 -> 260
    block[14] = 130;  // R214 140 -> 130: sample time 01:30
    recorder->settingsWrite(block, LINK_OK);
    block[0] = 7;
    recorder->settingsWrite(block, LINK_ERR_TIMEOUT);  // failed: old values stay known
    block[0] = 8;
    recorder->settingsWrite(block, LINK_OK);
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(
        got[1],
        "settings|Settings written (2 changed)|R205: 50 -> 260; R214: 140 -> 130; result: OK");
    EXPECT_TRUE(got[2].startsWith("settings|Settings write failed|R200: 0 -> 7; result: "))
        << got[2];
    EXPECT_EQ(got[3], "settings|Settings written (1 changed)|R200: 0 -> 8; result: OK");
    EXPECT_EQ(recorder->sampleMinutes(), 90);
}

TEST_F(RecorderEvents, SettingsWrittenBeforeAnyReadShowUnknownOldValues) {
    connect();
    int32_t block[22] = {};
    recorder->settingsWrite(block, LINK_OK);
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[1].contains("R200: ? -> 0; R201: ? -> 0")) << got[1];
}

TEST_F(RecorderEvents, CommandsSimulationAndAlarmResetWithTheirResults) {
    recorder->alarmReset("by hand", LINK_ERR_NOT_OPEN);  // not connected: none reaches the PLC
    connect();
    recorder->plcCommand("Run", LINK_OK);
    recorder->plcCommand("Clear flags (F)", LINK_ERR_PLC_BUSY);
    recorder->simulationCommand(true, LINK_OK);
    recorder->simulationCommand(false, LINK_OK);
    recorder->alarmReset("F615 pulsed by the alarm light", LINK_OK);
    recorder->alarmReset("by the panel", LINK_ERR_TIMEOUT);
    recorder->stationClosed();
    recorder->stationClosed();  // Exit, then the window's close: said once
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 8u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[1], "command|Run|OK");
    EXPECT_TRUE(got[2].startsWith("command|Clear flags (F)|") && got[2].endsWith("(0x0306)"))
        << got[2];
    EXPECT_EQ(got[3], "simulation|Simulation on|OK");
    EXPECT_EQ(got[4], "simulation|Simulation off|OK");
    EXPECT_EQ(got[5], "alarm reset|Alarm reset|F615 pulsed by the alarm light");
    EXPECT_TRUE(got[6].startsWith("alarm reset|Alarm reset failed|by the panel; result: ") &&
                got[6].endsWith("(0x0302)"))
        << got[6];
    EXPECT_EQ(got[7], "connection|Station closed|the PLC link closed with the station");
}

TEST(SampleTime, MinutesOfR214) {
    const std::pair<int32_t, std::optional<int>> cases[] = {
        {1, 1},
        {130, 90},
        {2359, 1439},
        {2400, 1440},
        {0, std::nullopt},
        {2401, std::nullopt},
        {1275, std::nullopt},
        {-5, std::nullopt},
    };
    for (const auto& [r214, minutes] : cases)
        EXPECT_EQ(records::SampleMinutes(r214), minutes) << r214;
}

using RecorderSamples = RecordFixture;

TEST_F(RecorderSamples, EveryGoodTickIsKeptAndAFailedReadOrOfflineLeavesOneGapRow) {
    connect();
    tick(10);
    tick(11);
    tick(12, false);  // failed: one gap row
    tick(13, false);  // no second one
    tick(14);
    recorder->offlineTick();
    recorder->offlineTick();
    recorder->sync();
    const auto rows = SamplesIn(path(), "samples");
    std::vector<int> r100;
    for (const auto& row : rows) r100.push_back(row.second);
    EXPECT_EQ(r100, (std::vector<int>{10, 11, -1, 14, -1}));
}

TEST_F(RecorderSamples, OneLoggedSamplePerSampleInterval) {
    connect();
    int32_t settings[22] = {};
    settings[14] = 2;  // 00:02
    recorder->settingsRead(LINK_OK, settings);
    clock = clock / 120000 * 120000 + 500;  // just past the start of an interval
    for (int i = 0; i < 359; ++i) tick(i);  // six minutes at one tick a second
    const auto logged = SamplesIn(path(), "logged");
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0].second, 0);
    EXPECT_EQ(logged[1].second, 119);
    EXPECT_EQ(logged[2].second, 239);
}

TEST_F(RecorderSamples, LongTrendsComeFromMinuteRowsWithTheirPeaksAndGaps) {
    connect();
    clock = clock / 60000 * 60000;
    for (int i = 0; i < 300; ++i) tick(i == 100 ? 900 : 100, i != 200);  // a peak, a failed read
    recorder->sync();
    QSqlDatabase reader = records::OpenReader(path(), "minutes-test");
    // Ten buckets over two hours: six minutes or more each, so the minute rows are read.
    const auto line =
        records::TrendSeries(reader, clock - 3'600'000, clock + 3'600'000, {0}, 10)[0];
    int peaks = 0, gaps = 0;
    for (const auto& p : line) {
        if (!p.value) ++gaps;
        if (p.value == 900) ++peaks;
    }
    EXPECT_EQ(peaks, 1);
    EXPECT_EQ(gaps, 1);
    EXPECT_LE(line.size(), 6u);
    reader.close();
}

}  // namespace
