// A recorder on a temporary folder with a clock the test moves, and the poll's blocks as a
// test feeds them to it.
#pragma once

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <vector>

#include "plc/SessionTypes.h"
#include "records/Recorder.h"

// Failure messages show texts of the record as they are.
inline std::ostream& operator<<(std::ostream& os, const QString& text) {
    return os << text.toStdString();
}
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace recordtest {

// An online tick that read the values block and the status block.
plc::Tick PictureTick(std::vector<int32_t> values, std::string status);

// The events of a record file, oldest first: "kind|text|details".
std::vector<QString> EventsIn(const QString& path);
// Rows of a sample table ("samples" or "logged"): time and R100 (-1 for a gap).
std::vector<std::pair<int64_t, int>> SamplesIn(const QString& path, const QString& table);

class RecordFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // A fresh recorder on folder() (the old one is written out and dropped first).
    void makeRecorder(const QString& folder);
    // One online tick: R100..R121 with R100 = r100 (or failed), the status block with the
    // given alarm flags set (or failed).
    void tick(int r100, bool valuesOk = true, std::vector<int> alarms = {}, bool statusOk = true);
    // Connects as the operator does, skid 6. Both wait for the record to be written.
    void connect();
    QString path() const;
    std::vector<QString> events() const {
        recorder->sync();
        return EventsIn(path());
    }

    QTemporaryDir dir;
    int64_t clock = 1'800'000'000'000;  // 2027-01-15
    std::unique_ptr<records::Recorder> recorder;
};

}  // namespace recordtest
