// Starting the station's recorder, and its status on the main window's status bar: a
// panel of its own after the four panels, shown only while recording is stopped.
#pragma once

#include <QString>
#include <memory>

#include "records/AlarmNames.h"

class QMainWindow;
class QWidget;

namespace records {

class Recorder;

// A recorder on the record folder for dataDir, with its status on the main window's status
// bar. The station feeds it from the PLC session (FeedFromSession).
std::unique_ptr<Recorder> StartRecording(QMainWindow& mainWindow, const QString& dataDir,
                                         EventTextLookup eventText);
class JournalWindow;
class TrendsWindow;

// The menu "Records" at the end of the main window's menu bar, with "Journal" and "Trends"
// showing their windows (created hidden, alive for the whole run, like the station's other
// windows),
struct RecordWindows {
    std::unique_ptr<JournalWindow> journal;
    std::unique_ptr<TrendsWindow> trends;
    RecordWindows();
    RecordWindows(RecordWindows&&) noexcept;
    RecordWindows& operator=(RecordWindows&&) noexcept;
    ~RecordWindows();
};
// and "Keep logged data..." (the retention of the record, asked by AskRetentionDays).
RecordWindows AddRecordsMenu(QMainWindow& mainWindow, Recorder* recorder);
// Asks the operator how many days the record keeps its logged samples and events, and
// gives the recorder the answer unless the operator cancels.
void AskRetentionDays(QWidget* parent, Recorder& recorder);

// Writes what the recorder still holds and ends it.
void StopRecording(std::unique_ptr<Recorder>& recorder);

}  // namespace records
