/*
 * Builds the settings window: a panel with a three-tab widget and a one-label status bar, then the
 * three pages, and then the Graphics maxima loaded from the registry. Each activation of the
 * window re-enables the PLC controls from the session's online state, and closing stores the
 * maxima back. The status label is shared by the connection guard in DoeActief and by command
 * results in showOutcome; guardShown_ records which connection was last reported, so a result
 * stays visible until the connection changes. Event filters route Process page shows and Label126
 * clicks to their handlers.
 */
#include "settings/Instellingen.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "config/Accessible.h"
#include "plc/PlcSession.h"
#include "settings/ChartScales.h"
#include "settings/PageStyle.h"
#include "settings/RadioGroup.h"
#include "settings/SettingsBlock.h"
#include "settings/SpinBox.h"

TInstelForm::TInstelForm(plc::PlcSession& session, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session) {
    a11y::InstallFactory();
    setObjectName("InstelForm");
    setWindowTitle("Settings ");
    resize(657, 492);
    // Closing the main window ends the station even while this window is open.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, settings::kPanelColour);
    panel->setPalette(palette);
    outer->addWidget(panel);

    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(4, 4, 4, 2);
    inner->setSpacing(2);
    PageControl1 = new QTabWidget(panel);
    PageControl1->setObjectName("PageControl1");
    QFont tabFont = PageControl1->tabBar()->font();
    tabFont.setBold(true);
    PageControl1->tabBar()->setFont(tabFont);
    PageControl1->tabBar()->setExpanding(false);
    TabSheet1 = new QWidget;
    TabSheet7 = new QWidget;
    TabSheet2 = new QWidget;
    // Each page gets the same palette as the panel, so the pages show the panel colour as their
    // background.
    for (QWidget* page : {TabSheet1, TabSheet7, TabSheet2}) {
        page->setAutoFillBackground(true);
        page->setPalette(palette);
    }
    TabSheet1->setObjectName("TabSheet1");
    TabSheet7->setObjectName("TabSheet7");
    TabSheet2->setObjectName("TabSheet2");
    PageControl1->addTab(TabSheet1, "Process");
    PageControl1->addTab(TabSheet7, "Graphics");
    PageControl1->addTab(TabSheet2, "PLC control");
    inner->addWidget(PageControl1, 1);

    StatusBarInst = new QStatusBar(panel);
    StatusBarInst->setObjectName("StatusBarInst");
    StatusBarInst->setSizeGripEnabled(false);
    StatusBarInst->setFixedHeight(19);
    StatusBarInst->setStyleSheet(
        "QStatusBar::item { border: none; }"
        "QLabel { border: 1px inset #A0B0C8; padding: 0px 2px; }");
    statusPanel_ = new QLabel(StatusBarInst);
    statusPanel_->setObjectName("StatusPanel0");
    StatusBarInst->addWidget(statusPanel_, 1);
    inner->addWidget(StatusBarInst);

    // FormCreate reaches the Graphics boxes through scaleBoxes and dereferences them, so the pages
    // must be built before it runs.
    buildProcessPage();
    buildGraphicsPage();
    buildPlcPage();

    PageControl1->setCurrentWidget(TabSheet7);
    // Write follows its rule at all times: a connection that ends or begins anew while
    // the window stays open takes the permission to write with it.
    connect(&session_, &plc::PlcSession::statusChanged, this,
            [this] { BtnWrite->setEnabled(mayWrite()); });
    // Every showing of the Process page reads the settings again.
    TabSheet1->installEventFilter(this);
    Label126->installEventFilter(this);

    FormCreate();
}

void TInstelForm::FormCreate() {
    const QStringList texts = settings::LoadScaleTexts();
    const auto boxes = scaleBoxes();
    // QStringList::value gives an empty string past the end, so a short list leaves the remaining
    // boxes empty instead of indexing out of range.
    for (int i = 0; i < settings::kScaleCount; ++i) boxes[i]->setBoxText(texts.value(i));
}

void TInstelForm::FormActivate() {
    DoeActief();
}

void TInstelForm::DoeActief() {
    const bool online = session_.isOnline();
    // Every PLC command control follows the online flag alone; Read and Write have their own extra
    // conditions below.
    for (QWidget* w : std::initializer_list<QWidget*>{BtnRun, BtnStop, BtnRestart, BtnClear,
                                                      BTNKlockPLC, RadioGroup1, RadioGroup2})
        w->setEnabled(online);
    // A read already under way keeps Read disabled until it ends.
    BtnLezen->setEnabled(online && !reading_);
    BtnWrite->setEnabled(mayWrite());
    // The status bar says how the connection stands when that is news; otherwise it keeps
    // the result of the operator's last read, write or command.
    const uint64_t connection = session_.connection();
    // guardShown_ starts empty, so the first activation always writes the text. If connection 7
    // was already reported, another activation over 7 keeps the last result; after a reconnect as
    // 8 the text changes.
    if (guardShown_ && *guardShown_ == connection) return;
    guardShown_ = connection;
    setStatusText(online ? settings::kConnected : settings::kConnectFirst);
}

void TInstelForm::FormClose() {
    QStringList texts;
    // The texts follow scaleBoxes order, which matches ChartScales, so each box lands on its own
    // registry value.
    for (SpinBox* box : scaleBoxes()) texts << box->boxText();
    settings::StoreScaleTexts(texts);
}

QString TInstelForm::statusText() const {
    return statusPanel_->text();
}

void TInstelForm::setStatusText(const QString& text) {
    statusPanel_->setText(text);
}

void TInstelForm::showOutcome(const QString& text) {
    // A result from the PLC tells of the connection too: the guard need not repeat it.
    statusPanel_->setText(text);
    // Marks this connection as already reported, so the next DoeActief over the same connection
    // keeps this result instead of replacing it.
    guardShown_ = session_.connection();
}

std::array<SpinBox*, 5> TInstelForm::scaleBoxes() const {
    return {EditScaleMaxTemp, EditScaleMaxSew, EditScaleMaxRed, EditScaleMaxPrs, SpinEditFlow};
}

bool TInstelForm::event(QEvent* event) {
    // FormActivate runs before the base handling, and the base result is returned unchanged.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(event);
}

void TInstelForm::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();  // the window is hidden, not destroyed
}

bool TInstelForm::eventFilter(QObject* watched, QEvent* event) {
    // Only non-spontaneous shows count, such as switching to the tab; a show coming from the
    // window system, such as restoring the window, does not re-read.
    if (watched == TabSheet1 && event->type() == QEvent::Show && !event->spontaneous())
        TabSheet1Show();
    if (watched == Label126 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click counts only when the left button is released inside the label, so pressing and
        // dragging out of it does nothing.
        if (mouse->button() == Qt::LeftButton &&
            Label126->rect().contains(mouse->position().toPoint()))
            Label126Click();
    }
    // Falls through to the base filter, so every event still reaches the watched widget.
    return QWidget::eventFilter(watched, event);
}
