/*
 * Starts the Recorder for a data folder with a red status panel on the main window's status bar
 * that follows statusChanged, and builds the Records menu with its journal and trends windows and
 * a retention dialog. StatusPanel shows a long reason cut to its room, with the whole text in its
 * tool tip.
 */
#include "records/RecordStatus.h"

#include <QInputDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

#include "records/DataFolder.h"
#include "records/JournalWindow.h"
#include "records/Recorder.h"
#include "records/TrendsWindow.h"

namespace records {

namespace {

// The panel's widest: the main window at its smallest (625 px) keeps its four panels.
constexpr int kPanelWidth = 240;

// A status panel that cuts a long reason with an ellipsis to the room it has, the whole
// text in its tool tip, instead of pushing the other panels aside or over them.
class StatusPanel : public QLabel {
  public:
    explicit StatusPanel(QWidget* parent) : QLabel(parent) {
        setMaximumWidth(kPanelWidth);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    // This shadows QWidget::show() when called through a StatusPanel pointer: the panel is visible
    // only while its text is non-empty, so an empty status hides it.
    void show(const QString& text) {
        full_ = text;
        setToolTip(text);
        elide();
        setVisible(!text.isEmpty());
    }
    QSize sizeHint() const override {
        const QSize hint = QLabel::sizeHint();
        // Asks for the full text's width plus 8 px, capped at kPanelWidth, so a 300 px reason asks
        // for 240 px and is shown cut.
        return {std::min(fontMetrics().horizontalAdvance(full_) + 8, kPanelWidth), hint.height()};
    }
    // Lets the layout squeeze the panel down to 40 px before the other panels lose room.
    QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

  private:
    void elide() {
        // The cut is redone on each new text and each resize, four pixels under the label's width.
        const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width() - 4);
        if (shown != text()) setText(shown);
    }
    QString full_;
};

}  // namespace

std::unique_ptr<Recorder> StartRecording(QMainWindow& mainWindow, const QString& dataDir,
                                         EventTextLookup eventText) {
    RecorderOptions options;
    options.folder = RecordFolder(dataDir);
    options.eventText = std::move(eventText);
    auto recorder = std::make_unique<Recorder>(std::move(options));
    auto* label = new StatusPanel(mainWindow.statusBar());
    label->setObjectName("RecordStatus");
    label->setStyleSheet("QLabel { color: #A00000; }");
    // The status bar owns the label, which stays hidden until the first non-empty status; the
    // connection ends with the label.
    label->hide();
    mainWindow.statusBar()->addPermanentWidget(label);
    QObject::connect(recorder.get(), &Recorder::statusChanged, label,
                     [label](const QString& text) { label->show(text); });
    return recorder;
}

// These are defined here, where JournalWindow and TrendsWindow are complete types, because
// destroying their unique_ptrs needs the full types.
RecordWindows::RecordWindows() = default;
RecordWindows::RecordWindows(RecordWindows&&) noexcept = default;
RecordWindows& RecordWindows::operator=(RecordWindows&&) noexcept = default;
RecordWindows::~RecordWindows() = default;

RecordWindows AddRecordsMenu(QMainWindow& mainWindow, Recorder* recorder) {
    RecordWindows windows;
    // The windows are made without a parent, so they stay hidden until their action shows them;
    // the returned RecordWindows owns them.
    windows.journal = std::make_unique<JournalWindow>(recorder);
    windows.trends = std::make_unique<TrendsWindow>(recorder);
    QMenu* menu = mainWindow.menuBar()->addMenu("Records");
    menu->setObjectName("Records1");
    auto show = [](QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
    };
    QWidget* journal = windows.journal.get();
    QWidget* trends = windows.trends.get();
    QObject::connect(menu->addAction("Journal"), &QAction::triggered, journal,
                     [journal, show] { show(journal); });
    QObject::connect(menu->addAction("Trends"), &QAction::triggered, trends,
                     [trends, show] { show(trends); });
    menu->addSeparator();
    QAction* keep = menu->addAction("Keep logged data...");
    keep->setObjectName("KeepLoggedData");
    // Without a recorder the item is disabled, and its slot still checks, so the dialog never
    // opens on a null recorder.
    keep->setEnabled(recorder != nullptr);
    QObject::connect(keep, &QAction::triggered, &mainWindow, [&mainWindow, recorder] {
        if (recorder) AskRetentionDays(&mainWindow, *recorder);
    });
    return windows;
}

void AskRetentionDays(QWidget* parent, Recorder& recorder) {
    bool ok = false;
    const int days = QInputDialog::getInt(
        parent, "Keep logged data",
        QString("Keep the logged samples and the journal's events for this many days\n"
                "(1 - %1; the last 48 hours of every tick are kept apart from this):")
            .arg(kMaxRetentionDays),
        recorder.retentionDays(), 1, kMaxRetentionDays, 1, &ok);
    // getInt allows only 1 to kMaxRetentionDays and sets ok to false on cancel, so a cancel leaves
    // the retention as it was.
    if (ok) recorder.setRetentionDays(days);
}

void StopRecording(std::unique_ptr<Recorder>& recorder) {
    // Destroying the Recorder flushes what it still holds before its writer ends.
    recorder.reset();
}

}  // namespace records
