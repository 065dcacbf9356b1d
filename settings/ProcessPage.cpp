// The Process page: the 22 settings registers R200..R221, read as one block when the
// page is shown or on request and written back as one block on request.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeEdit>
#include <algorithm>
#include <optional>

#include "plc/PlcSession.h"
#include "settings/Instellingen.h"
#include "settings/PageStyle.h"
#include "settings/SettingsBlock.h"
#include "settings/SpinBox.h"

namespace {

constexpr int kColumnLeft = 14;
constexpr int kColumnPitch = 126;
constexpr int kRowTop = 40;
constexpr int kRowPitch = 60;
constexpr int kEditorWidth = 64;
constexpr int kEditorHeight = 21;

int ColumnX(int column) {
    return kColumnLeft + (column - 1) * kColumnPitch;
}
int RowY(int row) {
    return kRowTop + (row - 1) * kRowPitch;
}  // group heading line
int CaptionY(int row) {
    return RowY(row) + 16;
}
int EditorY(int row) {
    return RowY(row) + 32;
}

struct GroupHeading {
    const char* text;
    int row;
    int firstColumn;
    int lastColumn;
};

constexpr GroupHeading kGroupHeadings[] = {
    {"TRANSFER PUMP", 1, 1, 2}, {"DOSING", 1, 4, 5}, {"WATER REAKTION TANK", 3, 1, 2},
    {"STORAGE TANKS", 3, 4, 5}, {"HEATER", 5, 1, 2}, {"COOLER", 5, 4, 5},
    {"SEWAGE SENSOR", 6, 1, 1}, {"DATA", 6, 2, 2},
};

// The name a screen reader gives a setting's editor: its caption behind the heading of
// its group, so the two "Temp. hysteresis" and "Delay switching" boxes can be told apart. A
// group is the heading's row and the one below it, over the heading's columns; where a
// heading stands right below another (HEATER above SEWAGE SENSOR), the nearer one is the
// setting's.
QString EditorName(const settings::Setting& s) {
    const GroupHeading* group = nullptr;
    for (const GroupHeading& g : kGroupHeadings)
        if (g.row <= s.row && s.row - g.row <= 1 && s.column >= g.firstColumn &&
            s.column <= g.lastColumn && (!group || g.row > group->row))
            group = &g;
    return group ? QString("%1: %2").arg(group->text, s.caption) : QString(s.caption);
}

}  // namespace

void TInstelForm::buildProcessPage() {
    QWidget* page = TabSheet1;
    settings::PageHeading(page, "Settings Skid", 4);
    for (const GroupHeading& g : kGroupHeadings) {
        const int x = ColumnX(g.firstColumn);
        const int width = ColumnX(g.lastColumn) + kColumnPitch - 8 - x;
        QLabel* heading = settings::Caption(page, g.text, x, RowY(g.row), width, true);
        heading->setAlignment(g.firstColumn == g.lastColumn ? Qt::AlignLeft : Qt::AlignHCenter);
    }

    const auto& table = settings::Settings();
    for (int i = 0; i < settings::kCount; ++i) {
        const settings::Setting& s = table[static_cast<size_t>(i)];
        const int x = ColumnX(s.column);
        const QString name = QString("E%1").arg(settings::kFirstRegister + i);
        settings::Caption(page, s.caption, x, CaptionY(s.row), kColumnPitch - 4);
        settings::Caption(page, s.unit, x + kEditorWidth + 4, EditorY(s.row) + 3, 52);
        QWidget* editor = nullptr;
        if (i == settings::kSampleTimeIndex) {
            E214 = new QTimeEdit(page);
            E214->setDisplayFormat("HH:mm");
            E214->setTime(QTime(s.formValue / 60, s.formValue % 60));
            editor = E214;
        } else {
            auto* box =
                new SpinBox(s.minimum, s.maximum, settings::kStep, settings::kMaxTypedChars, page);
            box->setValue(s.formValue);
            box->setToolTip(s.hint);
            settingBoxes_[static_cast<size_t>(i)] = box;
            editor = box;
        }
        editor->setObjectName(name);
        editor->setAccessibleName(EditorName(s));
        editor->setGeometry(x, EditorY(s.row), kEditorWidth, kEditorHeight);
    }

    Antwoord3 = settings::Caption(page, "-", ColumnX(4), CaptionY(6), 2 * kColumnPitch - 8);
    Antwoord3->setObjectName("Antwoord3");
    BtnLezen = new QPushButton(" PC <--- Update", page);
    BtnLezen->setObjectName("BtnLezen");
    BtnLezen->setGeometry(ColumnX(4), EditorY(6) - 2, 112, 25);
    BtnWrite = new QPushButton("Write ---> PLC", page);
    BtnWrite->setObjectName("BtnWrite");
    BtnWrite->setGeometry(ColumnX(5), EditorY(6) - 2, 112, 25);
    // Tab goes through the page as it reads, then to the two buttons.
    QWidget* previous = nullptr;
    for (int i : settings::ReadingOrder()) {
        QWidget* editor = i == settings::kSampleTimeIndex ? static_cast<QWidget*>(E214)
                                                          : settingBoxes_[size_t(i)];
        if (previous) QWidget::setTabOrder(previous, editor);
        previous = editor;
    }
    QWidget::setTabOrder(previous, BtnLezen);
    QWidget::setTabOrder(BtnLezen, BtnWrite);
    connect(BtnLezen, &QPushButton::clicked, this, &TInstelForm::BtnLezenClick);
    connect(BtnWrite, &QPushButton::clicked, this, &TInstelForm::BtnWriteClick);
}

SpinBox* TInstelForm::E(int address) const {
    const int index = address - settings::kFirstRegister;
    if (index < 0 || index >= settings::kCount) return nullptr;
    return settingBoxes_[static_cast<size_t>(index)];
}

void TInstelForm::TabSheet1Show() {
    LezenInst();
}

void TInstelForm::BtnLezenClick() {
    LezenInst();
}

bool TInstelForm::mayWrite() const {
    return !writing_ && settings::MayWriteSettings(readOver_, session_.connection());
}

void TInstelForm::setShownFromPlc(uint64_t connection) {
    readOver_ = connection;
    BtnWrite->setEnabled(mayWrite());
}

void TInstelForm::LezenInst() {
    if (!session_.isOnline()) {
        for (SpinBox* box : settingBoxes_)
            if (box) box->setValue(0);
        E214->setTime(QTime(0, 0));
        setShownFromPlc(0);
        setStatusText(settings::kReadOffline);
        return;
    }
    if (reading_) return;  // the read asked for is still under way
    reading_ = true;
    BtnLezen->setEnabled(false);
    showOutcome(settings::kReading);
    plc::PlcReply* reply = session_.read(skid::blocks::Settings);
    connect(reply, &plc::PlcReply::finished, this, [this, reply] {
        reading_ = false;
        BtnLezen->setEnabled(session_.isOnline());
        showRead(*reply);
    });
}

void TInstelForm::showRead(const plc::PlcReply& reply) {
    const plc::Outcome& outcome = reply.outcome();
    if (outcome.result != LINK_OK) {
        // What the page shows did not come from this read: it may not be written back.
        setShownFromPlc(0);
        showOutcome(settings::ReadFailedText(outcome.result));
        return;
    }
    const std::vector<int32_t>& block = outcome.registers;
    for (int i = 0; i < settings::kCount; ++i)
        if (SpinBox* box = settingBoxes_[static_cast<size_t>(i)])
            box->setValue(block[static_cast<size_t>(i)]);
    // A sample time that is no time of day leaves the time editor as it was, but the
    // registers after it are still shown. The page then holds a time the PLC does not,
    // so it may not be written until a read succeeds.
    const std::optional<QTime> sampleTime =
        settings::DecodeSampleTime(block[settings::kSampleTimeIndex]);
    if (!sampleTime) {
        setShownFromPlc(0);
        showOutcome(settings::ReadFailedText(LINK_ERR_BAD_ARGUMENT) + " (R214)");
        reportBadSampleTime();
        return;
    }
    E214->setTime(*sampleTime);
    setShownFromPlc(outcome.connection);
    showOutcome(settings::kReadOk);
}

void TInstelForm::reportBadSampleTime() {
    QMessageBox box(QMessageBox::Critical, "Skid Morvandel DB", settings::kBadSampleTime,
                    QMessageBox::Ok, this);
    box.exec();
}

void TInstelForm::BtnWriteClick() {
    // Only values read from this PLC over the open connection go back to it.
    if (!mayWrite()) {
        BtnWrite->setEnabled(false);
        if (!writing_) showOutcome(settings::kUpdateFirst);
        return;
    }
    std::vector<int32_t> block(settings::kCount);
    for (int i = 0; i < settings::kCount; ++i)
        if (SpinBox* box = settingBoxes_[static_cast<size_t>(i)])
            block[static_cast<size_t>(i)] = box->value();
    block[settings::kSampleTimeIndex] = settings::EncodeSampleTime(E214->time());
    writing_ = true;
    BtnWrite->setEnabled(false);
    showOutcome(settings::kWriting);
    plc::PlcReply* reply = session_.writeRegisters(skid::blocks::Settings, std::move(block));
    connect(reply, &plc::PlcReply::finished, this, [this, reply] {
        writing_ = false;
        BtnWrite->setEnabled(mayWrite());
        if (reply->result() == LINK_OK) {
            showOutcome(settings::kWriteOk);
            Antwoord3->setText("-");
        } else {
            Antwoord3->setText(settings::kWriteFailed);
            showOutcome(settings::WriteFailedText(reply->result()));
        }
    });
}
