// The PLC control page against the scripted PLC, and the heading's simulation switch.
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "config/RegistryIni.h"
#include "plc/Link.h"
#include "settings/RadioGroup.h"
#include "tests/settings/WindowFixture.h"

namespace {

using PlcControlTest = SettingsWindowTest;

QString OkText() {
    // The link library's message for a successful result, read as Latin-1, is what the status bar
    // shows after a command succeeds.
    return QString::fromLatin1(LinkMessage(LINK_OK));
}

// Answers the next confirmation with Yes.
void Yes() {
    // Must be called before the click that opens the confirmation, because the answer is
    // registered for the next modal window.
    testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "Yes"); });
}

TEST_F(PlcControlTest, RestartPassesTheSelectedKind) {
    connectPlc();
    EXPECT_EQ(form->RadioGroup2->itemIndex(), 0);  // COLD at start
    Yes();
    form->BtnRestart->click();
    settle();
    // Index 1 of RadioGroup2 selects the warm restart, which the fake PLC records as "warm".
    form->RadioGroup2->setItemIndex(1);
    Yes();
    form->BtnRestart->click();
    settle();
    const auto restarts = plc.callsOf("Restart");
    ASSERT_EQ(restarts.size(), 2u);
    EXPECT_EQ(restarts[0].data, "cold");
    EXPECT_EQ(restarts[1].data, "warm");
    EXPECT_EQ(form->statusText(), OkText());
}

TEST_F(PlcControlTest, ClearPassesTheSelectedLetter) {
    connectPlc();
    EXPECT_EQ(form->RadioGroup1->itemIndex(), 2);  // FLAGS at start
    Yes();
    form->BtnClear->click();
    settle();
    for (int item : {0, 1, 3, 4, 5}) {
        form->RadioGroup1->setItemIndex(item);
        Yes();
        form->BtnClear->click();
        settle();
    }
    std::vector<std::string> letters;
    for (const fake::Call& c : plc.callsOf("Clear")) letters.push_back(c.data);
    // The clicks select items 2, 0, 1, 3, 4 and 5 in that order, so item 2 sends F, 0 sends O, 1
    // sends R, 3 sends T, 4 sends H and 5 sends A.
    EXPECT_EQ(letters, (std::vector<std::string>{"F", "O", "R", "T", "H", "A"}));
}

TEST_F(PlcControlTest, EveryCommandShowsTheLibraryTextOfItsResult) {
    connectPlc();
    struct Case {
        const char* op;
        QPushButton* button;
    } cases[] = {{"Run", form->BtnRun},
                 {"Stop", form->BtnStop},
                 {"Restart", form->BtnRestart},
                 {"Clear", form->BtnClear}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Run is the only one of the four commands sent without a confirmation.
        const bool asks = c.button != form->BtnRun;
        // Setting the label to "before" makes each check prove that the command rewrote the
        // status.
        form->StatusBarInst->findChild<QLabel*>()->setText("before");
        if (asks) Yes();
        c.button->click();
        settle();
        EXPECT_EQ(form->statusText(), OkText());
        EXPECT_EQ(form->controlResult(), LINK_OK);
        // From here on, this operation at address 0 is answered with the PLC busy result, so the
        // second click must show that library text.
        plc.fail(c.op, 0, LINK_ERR_PLC_BUSY);
        if (asks) Yes();
        c.button->click();
        settle();
        EXPECT_EQ(form->statusText(), QString::fromLatin1(LinkMessage(LINK_ERR_PLC_BUSY)));
        EXPECT_EQ(form->controlResult(), LINK_ERR_PLC_BUSY);
        // Two calls per operation prove that the refused command was still sent.
        EXPECT_EQ(plc.callsOf(c.op).size(), 2u);
    }
    EXPECT_FALSE(plc.running);
}

// The confirmation closes and the window is active again: the command's result stays in the
// status bar, a refusal as much as a success, until the operator does something else.
TEST_F(PlcControlTest, ACommandsResultOutlivesTheWindowsNextActivation) {
    connectPlc();
    activate();
    for (QPushButton* button : {form->BtnStop, form->BtnRestart, form->BtnClear}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // A refusal and then a success for each button, since plc.heal clears the failure set for
        // the previous round.
        for (LinkResult answer : {LINK_ERR_PLC_BUSY, LINK_OK}) {
            const char* op = button == form->BtnStop      ? "Stop"
                             : button == form->BtnRestart ? "Restart"
                                                          : "Clear";
            if (answer != LINK_OK)
                plc.fail(op, 0, answer);
            else
                plc.heal(op, 0);
            Yes();
            button->click();
            settle();
            // Activating the window again must not replace the command's result with the guard's
            // "Connected".
            activate();  // the confirmation has gone: the window is active again
            EXPECT_EQ(form->statusText(), QString::fromLatin1(LinkMessage(answer)));
        }
    }
}

TEST_F(PlcControlTest, ClockDialogLeavesTheStatusAlone) {
    connectPlc();
    activate();
    bool shown = false;
    testenv::AnswerNextModal([&shown](QWidget* dialog) {
        shown = true;
        // Rejecting closes the clock dialog without sending a clock write.
        if (auto* d = qobject_cast<QDialog*>(dialog)) d->reject();
    });
    form->BTNKlockPLC->click();
    // The dialog opens once the PLC's clock could be read.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    settle();
    EXPECT_EQ(form->controlResult(), LINK_OK);
    // The status still shows the "Connected" set by the activation above: the clock dialog does
    // not write a result.
    EXPECT_EQ(form->statusText(), "Connected");
    EXPECT_FALSE(plc.callsOf("RdClock").empty());
}

TEST_F(PlcControlTest, StopRestartAndClearAskFirstWithNoAsTheDefault) {
    connectPlc();
    struct Case {
        QPushButton* button;
        int clearItem;
        const char* op;
        const char* names;
    } cases[] = {
        {form->BtnStop, -1, "Stop", "Stop the PLC?"},
        {form->BtnRestart, -1, "Restart", "Restart the PLC (COLD)?"},
        {form->BtnClear, 1, "Clear", "Clear the PLC's REGISTERS?"},
        {form->BtnClear, 5, "Clear", "Clear the PLC's ALL?"},
        {form->BtnClear, 2, "Clear", "Clear the PLC's FLAGS?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        if (c.clearItem >= 0) form->RadioGroup1->setItemIndex(c.clearItem);
        QString question, defaultButton;
        testenv::AnswerNextModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box);
            question = box->text();
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : "";
            // Rejecting stands for Escape, which answers No.
            box->reject();  // Escape answers No
        });
        form->StatusBarInst->findChild<QLabel*>()->setText("before");
        c.button->click();
        settle();
        EXPECT_TRUE(question.startsWith(c.names)) << question.toStdString();
        // The '&' mnemonic marker is removed before comparing the button's caption.
        EXPECT_EQ(defaultButton.remove('&'), "No");
        EXPECT_TRUE(plc.callsOf(c.op).empty());
        // A refused confirmation sends nothing and leaves the status as it was.
        EXPECT_EQ(form->statusText(), "before");
        // Clearing the registers sends the settings back to the skid program's factory
        // values: the question says so, and does not claim they stay at 0.
        EXPECT_EQ(question.contains("R200..R221"), c.clearItem == 1 || c.clearItem == 5);
        EXPECT_EQ(question.contains("factory values"), c.clearItem == 1 || c.clearItem == 5);
        EXPECT_FALSE(question.contains("set to 0"));
    }
    // No Stop was ever sent, so the fake PLC is still running.
    EXPECT_TRUE(plc.running);
}

TEST_F(PlcControlTest, ClockWithTheLinkGoneShowsTheLibraryText) {
    connectPlc();
    // With the link dropped, the clock read fails as not open, and the page shows that library
    // text.
    plc.dropLink();
    form->StatusBarInst->findChild<QLabel*>()->setText("before");
    form->BTNKlockPLC->click();
    settle();
    EXPECT_EQ(form->statusText(), QString::fromLatin1(LinkMessage(LINK_ERR_NOT_OPEN)));
    EXPECT_EQ(form->controlResult(), LINK_ERR_NOT_OPEN);
}

TEST_F(PlcControlTest, ClickingTheHeadingTwiceLeavesOneSimSwitch) {
    form->show();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    // Two clicks on the heading must still leave a single Sim key in the file, not a duplicate.
    QTest::mouseClick(form->Label126, Qt::LeftButton);
    QTest::mouseClick(form->Label126, Qt::LeftButton);
    // The switch only writes the configuration; the PLC is not called.
    EXPECT_TRUE(plc.calls.empty());
    QFile file(config::RegistryIni::location(config::kZuvKey));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Counting "Sim=" in the raw file text catches a duplicate key that reading through
    // RegistryIni would hide.
    EXPECT_EQ(QString::fromUtf8(file.readAll()).count("Sim="), 1);
    config::RegistryIni registry(config::kZuvKey);
    const QString sim = registry.readStringOr("Skid", "Sim", "");
    EXPECT_EQ(sim, "1");
    EXPECT_TRUE(config::SimSwitchFromText(sim));
}

}  // namespace
