// The skid's 22 process settings in PLC registers R200..R221: how each one's editor looks
// and where it stands on the page, and the encoding of the sample time in R214.
#pragma once

#include <QString>
#include <QTime>
#include <array>
#include <cstdint>
#include <optional>

#include "plc/LinkTypes.h"
#include "skid/SkidMap.h"

namespace settings {

inline constexpr int kFirstRegister = skid::blocks::Settings.first;
inline constexpr int kCount = skid::blocks::Settings.count;
// R214, hours * 100 + minutes.
inline constexpr int kSampleTimeIndex = skid::At(skid::blocks::Settings, skid::kSetSampleTime);
inline constexpr int kMaxTypedChars = 4;
inline constexpr int kStep = 1;

struct Setting {
    const char* caption;
    const char* unit;
    int32_t minimum;
    int32_t maximum;
    int32_t formValue;  // what the editor shows before the first successful read
    const char* hint;
    int row;     // 1..6 on the page
    int column;  // 1..5 on the page
};

// Element i describes R(200 + i): caption, unit, range, form value and hint from the skid's
// points, the place from the page's layout. The sample time's range and form value are
// minutes of the day (00:00..23:59, 23:07).
const std::array<Setting, kCount>& Settings();
// The settings in the order the page reads, row by row and left to right: the order Tab
// takes through their editors.
std::array<int, kCount> ReadingOrder();

// R214 as a time of day: the value is taken unsigned, so a negative one fails like any
// hour from 24 or minute from 60.
std::optional<QTime> DecodeSampleTime(int32_t value);
// Hours * 100 + minutes; seconds are not kept.
int32_t EncodeSampleTime(const QTime& time);

// Texts the settings window shows in its status bar and answer label.
inline constexpr const char* kReadOk = "Reading data to PLC succeded.";
inline constexpr const char* kReadOffline = "Reading data from PLC failure.";
inline constexpr const char* kWriteOk = "Writing data to PLC succeded";
inline constexpr const char* kWriteFailed = "Writing data to PLC failure.";
inline constexpr const char* kConnected = "Connected";
inline constexpr const char* kConnectFirst = "Connect first!";
inline constexpr const char* kBadSampleTime = "Invalid argument to time encode";
inline constexpr const char* kUpdateFirst = "Update the settings from the PLC before writing.";
inline constexpr const char* kReading = "Reading data from PLC...";
inline constexpr const char* kWriting = "Writing data to PLC...";

// A failed read or write with the library's text for its result.
QString ReadFailedText(LinkResult code);
QString WriteFailedText(LinkResult code);

// The page may write only what it shows from this PLC in this connection: values read
// over the connection that is still open (readOver), never form values, zeros or an
// earlier connection's. 0 stands for "not read" and "not open".
bool MayWriteSettings(uint64_t readOver, uint64_t open);

}  // namespace settings
