#include "records/RecordStatus.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include "records/DataFolder.h"
#include "records/Hooks.h"
#include "records/Recorder.h"

namespace records {

std::unique_ptr<Recorder> StartRecording(QMainWindow& mainWindow, const QString& dataDir,
                                         EventTextLookup eventText) {
    RecorderOptions options;
    options.folder = RecordFolder(dataDir);
    options.eventText = std::move(eventText);
    auto recorder = std::make_unique<Recorder>(std::move(options));
    auto* label = new QLabel(mainWindow.statusBar());
    label->setObjectName("RecordStatus");
    label->setStyleSheet("QLabel { color: #A00000; }");
    label->hide();
    mainWindow.statusBar()->addPermanentWidget(label);
    QObject::connect(recorder.get(), &Recorder::statusChanged, label, [label](const QString& text) {
        label->setText(text);
        label->setToolTip(text);
        label->setVisible(!text.isEmpty());
    });
    Install(recorder.get());
    return recorder;
}

void StopRecording(std::unique_ptr<Recorder>& recorder) {
    if (Installed() == recorder.get()) Install(nullptr);
    recorder.reset();
}

}  // namespace records
