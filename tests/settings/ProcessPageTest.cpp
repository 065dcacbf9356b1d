// The Process page: reading and writing R200..R221, the connection guard and opening.
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include "settings/RadioGroup.h"

#include "settings/SettingsBlock.h"
#include "settings/SpinBox.h"
#include "tests/settings/WindowFixture.h"

namespace {

using ProcessPageTest = SettingsWindowTest;

QStringList SpinTexts(TInstelForm& f) {
    // R214 is left out because it has a time editor instead of a box, so the list has 21 texts.
    QStringList texts;
    for (int a = 200; a <= 221; ++a)
        if (a != 214) texts << f.E(a)->boxText();
    return texts;
}

// Exactly one register write is expected. Its comma-separated data is parsed back into numbers,
// and an empty vector is returned on no write so the caller's size check fails instead of
// indexing.
std::vector<int32_t> Written(const fake::FakePlc& plc) {
    const auto writes = plc.callsOf("WrRTC");
    EXPECT_EQ(writes.size(), 1u);
    if (writes.empty()) return {};
    EXPECT_EQ(writes.back().address, 200);
    EXPECT_EQ(writes.back().count, 22);
    std::vector<int32_t> out;
    for (const QString& v : QString::fromStdString(writes.back().data).split(','))
        out.push_back(v.toInt());
    return out;
}

TEST_F(ProcessPageTest, ReadShowsValuesInRangeAndWriteSendsWhatIsShown) {
    // a - 190 gives R200 = 10 up to R221 = 31.
    for (int a = 200; a <= 221; ++a) plc.registers[a] = a - 190;  // 10..31
    plc.registers[207] = 5;                                       // below E207's minimum 10
    plc.registers[208] = 99;                                      // above E208's maximum 30
    // R214 holds hhmm, so 1430 shows as 14:30.
    plc.registers[214] = 1430;
    // Five digits, one more than the box's 4 typed characters, yet it is shown and written back
    // whole.
    plc.registers[221] = 10001;  // longer than can be typed
    connectPlc();

    form->BtnLezenClick();
    settle();
    const auto reads = plc.callsOf("RdRTC");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].address, 200);
    EXPECT_EQ(reads[0].count, 22);
    EXPECT_EQ(lastResult(), LINK_OK);
    EXPECT_EQ(form->E(200)->boxText(), "10");
    // R207 = 5 is below the box's minimum and shows as 10; R208 = 99 shows as its maximum of 30.
    EXPECT_EQ(form->E(207)->boxText(), "10");
    EXPECT_EQ(form->E(208)->boxText(), "30");
    EXPECT_EQ(form->E(213)->boxText(), "23");
    EXPECT_EQ(form->E214->time(), QTime(14, 30));
    EXPECT_EQ(form->E(215)->boxText(), "25");
    EXPECT_EQ(form->E(221)->boxText(), "10001");
    EXPECT_EQ(form->statusText(), "Reading data to PLC succeded.");

    form->E214->setTime(QTime(7, 5));
    form->BtnWriteClick();
    settle();
    const std::vector<int32_t> block = Written(plc);
    ASSERT_EQ(block.size(), 22u);
    EXPECT_EQ(block[0], 10);
    EXPECT_EQ(block[7], 10);  // R207 = 5 comes back as 10
    EXPECT_EQ(block[8], 30);
    // 07:05 goes back out as 705.
    EXPECT_EQ(block[14], 705);
    EXPECT_EQ(block[15], 25);
    EXPECT_EQ(block[21], 10001);
    EXPECT_EQ(form->statusText(), "Writing data to PLC succeded");
    EXPECT_EQ(lastResult(), LINK_OK);
}

TEST_F(ProcessPageTest, SampleTimeOfR214) {
    struct Case {
        int32_t value;
        bool valid;
        QTime shown;
    } cases[] = {
        {1430, true, QTime(14, 30)}, {0, true, QTime(0, 0)}, {5, true, QTime(0, 5)},
        {2400, false, QTime()},      {1275, false, QTime()}, {-1, false, QTime()},
        {-2359, false, QTime()},
    };
    connectPlc();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        for (int a = 200; a <= 221; ++a) plc.registers[a] = 0;
        plc.registers[214] = c.value;
        plc.registers[213] = 77;
        plc.registers[215] = 88;
        plc.registers[221] = 99;
        // The editors are preset to 1 and to 11:11, so each check shows whether the read replaced
        // them.
        form->E(213)->setValue(1);
        form->E(215)->setValue(1);
        form->E(221)->setValue(1);
        form->E214->setTime(QTime(11, 11));
        activate();  // status "Connected"
        if (!c.valid)
            testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
        form->LezenInst();
        settle();
        EXPECT_EQ(form->E(213)->boxText(), "77");
        // The registers after R214 are shown even when R214 is no time, so that a
        // following write sends the PLC's own values back, not stale ones.
        EXPECT_EQ(form->E(215)->boxText(), "88");
        EXPECT_EQ(form->E(221)->boxText(), "99");
        if (c.valid) {
            EXPECT_EQ(form->E214->time(), c.shown);
            EXPECT_EQ(form->statusText(), "Reading data to PLC succeded.");
            EXPECT_TRUE(testenv::TakeShownMessages().isEmpty());
        } else {
            EXPECT_EQ(form->E214->time(), QTime(11, 11));
            EXPECT_EQ(form->statusText(), "Reading data from PLC failure: Invalid argument (R214)");
            // After a failed R214 the block is not written back, so Write stays disabled.
            EXPECT_FALSE(form->BtnWrite->isEnabled());
            EXPECT_EQ(testenv::TakeShownMessages(), QStringList{"Invalid argument to time encode"});
        }
    }
}

TEST_F(ProcessPageTest, AfterAnInvalidSampleTimeNothingIsWritten) {
    for (int a = 200; a <= 221; ++a) plc.registers[a] = 50 + a - 200;
    plc.registers[214] = 2400;
    connectPlc();
    activate();
    testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "OK"); });
    form->LezenInst();
    settle();
    EXPECT_FALSE(form->BtnWrite->isEnabled());
    // A write now would send the editor's own time over R214, so it is refused with the
    // update-first text and nothing goes out.
    form->BtnWriteClick();  // the editor's own time would go over R214
    settle();
    EXPECT_TRUE(plc.callsOf("WrRTC").empty());
    EXPECT_EQ(form->statusText(), settings::kUpdateFirst);
}

TEST_F(ProcessPageTest, EmptiedBoxesSendTheirMinimum) {
    connectPlc();
    form->LezenInst();
    settle();
    for (int a = 200; a <= 221; ++a)
        if (a != 214) form->E(a)->setBoxText(a % 2 ? "" : "-");
    form->BtnWriteClick();
    settle();
    const std::vector<int32_t> block = Written(plc);
    ASSERT_EQ(block.size(), 22u);
    for (int i = 0; i < 22; ++i) {
        if (i == 14) continue;
        // An empty box sends its minimum: R207 sends 10, R208 and R220 send 5, and every other
        // register sends 0. Index 14 is the time editor and is skipped.
        const int32_t minimum = i == 7 ? 10 : (i == 8 || i == 20) ? 5 : 0;
        EXPECT_EQ(block[i], minimum) << "R" << 200 + i;
    }
}

TEST_F(ProcessPageTest, OfflineReadShowsZerosWithinRangeAndCallsNothing) {
    // Off-line the read calls nothing and fills the boxes with zeros clamped to their ranges, so
    // R207 shows 10 and R208 and R220 show 5.
    form->LezenInst();
    settle();
    EXPECT_TRUE(plc.calls.empty());
    for (int a = 200; a <= 221; ++a) {
        if (a == 214) continue;
        const char* expected = a == 207 ? "10" : (a == 208 || a == 220) ? "5" : "0";
        EXPECT_EQ(form->E(a)->boxText(), expected) << "E" << a;
    }
    EXPECT_EQ(form->E214->time(), QTime(0, 0));
    EXPECT_EQ(form->statusText(), "Reading data from PLC failure.");
}

TEST_F(ProcessPageTest, FailedReadSaysSoAndKeepsWriteDisabled) {
    connectPlc();
    activate();
    form->LezenInst();
    settle();
    ASSERT_TRUE(form->BtnWrite->isEnabled());
    const QStringList before = SpinTexts(*form);
    // Reads of R200 time out from here on, until plc.heal below.
    plc.fail("RdRTC", 200, LINK_ERR_TIMEOUT);
    form->BtnLezenClick();
    settle();
    EXPECT_EQ(lastResult(), LINK_ERR_TIMEOUT);
    // A failed read leaves the shown values as they were.
    EXPECT_EQ(SpinTexts(*form), before);
    EXPECT_EQ(form->statusText(), "Reading data from PLC failure: " +
                                      QString::fromLatin1(LinkMessage(LINK_ERR_TIMEOUT)));
    EXPECT_FALSE(form->BtnWrite->isEnabled());
    // Activation alone does not enable Write again; only a successful read does.
    activate();
    EXPECT_FALSE(form->BtnWrite->isEnabled());
    plc.heal("RdRTC", 200);
    form->BtnLezenClick();
    settle();
    EXPECT_TRUE(form->BtnWrite->isEnabled());
    EXPECT_EQ(form->statusText(), "Reading data to PLC succeded.");
}

TEST_F(ProcessPageTest, FailedWriteSaysSoAndASuccessfulOneClearsIt) {
    connectPlc();
    form->LezenInst();
    settle();
    // "-" is the neutral text of the write result label.
    EXPECT_EQ(form->Antwoord3->text(), "-");
    plc.fail("WrRTC", 200, LINK_ERR_MB_ILLEGAL_VALUE);
    form->BtnWriteClick();
    settle();
    EXPECT_EQ(lastResult(), LINK_ERR_MB_ILLEGAL_VALUE);
    EXPECT_EQ(form->Antwoord3->text(), "Writing data to PLC failure.");
    EXPECT_EQ(form->statusText(), "Writing data to PLC failure: PLC exception: illegal data value");
    plc.heal("WrRTC", 200);
    form->BtnWriteClick();
    settle();
    EXPECT_EQ(lastResult(), LINK_OK);
    EXPECT_EQ(form->Antwoord3->text(), "-");
    EXPECT_EQ(form->statusText(), "Writing data to PLC succeded");
}

// The operator's path that once wrote zeros over all 22 settings.
TEST_F(ProcessPageTest, OnlyValuesReadFromThisPlcInThisConnectionAreWritten) {
    for (int a = 200; a <= 221; ++a) plc.registers[a] = 60;
    plc.registers[214] = 1430;
    form->show();
    // Showing the Process page off-line fills in zeros, which were never read from a PLC.
    form->PageControl1->setCurrentWidget(form->TabSheet1);  // off-line: zeros
    settle();
    ASSERT_EQ(form->E(205)->boxText(), "0");
    connectPlc();
    activate();
    // The zeros were not read from this PLC on this connection, so Write is disabled and a write
    // is refused.
    EXPECT_FALSE(form->BtnWrite->isEnabled());
    form->BtnWriteClick();
    settle();
    EXPECT_TRUE(plc.callsOf("WrRTC").empty());
    EXPECT_EQ(form->statusText(), settings::kUpdateFirst);

    form->BtnLezenClick();
    settle();
    EXPECT_TRUE(form->BtnWrite->isEnabled());
    // A new connection is another PLC as far as the page knows: Write says so at once, while
    // the window stays active, not only at its next activation.
    const QString shown = form->statusText();
    // Reconnecting disables Write at once but leaves the status text alone.
    disconnectPlc();
    connectPlc();
    EXPECT_FALSE(form->BtnWrite->isEnabled());
    EXPECT_EQ(form->statusText(), shown);
    activate();
    EXPECT_FALSE(form->BtnWrite->isEnabled());
    form->BtnWriteClick();
    settle();
    EXPECT_TRUE(plc.callsOf("WrRTC").empty());
    form->BtnLezenClick();
    settle();
    form->BtnWriteClick();
    settle();
    const std::vector<int32_t> block = Written(plc);
    ASSERT_EQ(block.size(), 22u);
    EXPECT_EQ(block[5], 60);
    EXPECT_EQ(block[14], 1430);
}

// A clear of the registers puts the skid's factory settings back: what the page shows is no
// longer what the PLC holds, so it may not be written back until it has been read again.
TEST_F(ProcessPageTest, AfterAClearOfTheRegistersWriteWaitsForAnUpdate) {
    for (int a = 200; a <= 221; ++a) plc.registers[a] = 60;
    plc.registers[214] = 1430;
    connectPlc();
    const struct {
        // Item 1 and item 5 are the selections whose confirmation mentions R200..R221; after those
        // clears the page must be read again.
        int item;  // on the Resorses: radio group
        bool writable;
    } cases[] = {{1, false}, {5, false}, {0, true}, {2, true}, {3, true}, {4, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        form->BtnLezenClick();
        settle();
        ASSERT_TRUE(form->BtnWrite->isEnabled());
        form->RadioGroup1->setItemIndex(c.item);
        testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "Yes"); });
        form->BtnClearClick();
        settle();
        EXPECT_EQ(form->BtnWrite->isEnabled(), c.writable);
        // Forgetting earlier calls lets each case count only its own register write.
        plc.clearCalls();
        form->BtnWriteClick();
        settle();
        EXPECT_EQ(plc.callsOf("WrRTC").size(), c.writable ? 1u : 0u);
    }
}

TEST_F(ProcessPageTest, GuardFollowsTheConnectionAtEachActivation) {
    const std::vector<QWidget*> guarded = {form->BtnRun,      form->BtnStop,     form->BtnRestart,
                                           form->BtnClear,    form->BTNKlockPLC, form->RadioGroup1,
                                           form->RadioGroup2, form->BtnLezen};
    auto expectEnabled = [&](bool enabled) {
        for (QWidget* w : guarded)
            EXPECT_EQ(w->isEnabled(), enabled) << w->objectName().toStdString();
        // The editors and the heading label stay enabled whatever the connection, so values can be
        // prepared off-line.
        EXPECT_TRUE(form->E(200)->isEnabled());
        EXPECT_TRUE(form->E214->isEnabled());
        EXPECT_TRUE(form->EditScaleMaxTemp->isEnabled());
        EXPECT_TRUE(form->Label126->isEnabled());
    };
    activate();
    expectEnabled(false);
    EXPECT_EQ(form->statusText(), "Connect first!");

    connectPlc();
    // Connecting does not change the guard; it is applied when the window is activated.
    expectEnabled(false);  // nothing changes until the window is activated again
    activate();
    expectEnabled(true);
    EXPECT_FALSE(form->BtnWrite->isEnabled());  // nothing read yet
    EXPECT_EQ(form->statusText(), "Connected");
    form->LezenInst();
    settle();
    activate();
    EXPECT_TRUE(form->BtnWrite->isEnabled());

    // The link drops; the session finds it at its next tick.
    plc.dropLink();
    // One session tick is enough to notice the dropped link and disable Write, before any
    // activation.
    testenv::Tick(*session);
    EXPECT_FALSE(form->BtnWrite->isEnabled());  // at once: the connection it was read over went
    activate();
    expectEnabled(false);
    EXPECT_EQ(form->statusText(), "Connect first!");
}

TEST_F(ProcessPageTest, FirstOpeningShowsGraphicsAndEveryShowingOfProcessReads) {
    connectPlc();
    plc.registers[200] = 123;
    form->show();
    activate();
    // The first showing opens on TabSheet7 and reads nothing from the PLC.
    EXPECT_EQ(form->PageControl1->currentWidget(), form->TabSheet7);
    EXPECT_EQ(form->PageControl1->tabText(0), "Process");
    EXPECT_EQ(form->PageControl1->tabText(1), "Graphics");
    EXPECT_EQ(form->PageControl1->tabText(2), "PLC control");
    EXPECT_TRUE(plc.callsOf("RdRTC").empty());

    // Selecting the Process page while the window is shown reads R200..R221 and shows the new
    // value.
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    settle();
    EXPECT_EQ(plc.callsOf("RdRTC").size(), 1u);
    EXPECT_EQ(form->E(200)->boxText(), "123");
    EXPECT_EQ(form->statusText(), "Reading data to PLC succeded.");

    // Switching to another page and back reads again, once per showing of the page.
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    settle();
    EXPECT_EQ(plc.callsOf("RdRTC").size(), 2u);

    // Closing only hides; opening again on the Process page reads again, and the read's
    // result stays in the status bar: the connection did not change, so the guard has
    // nothing new to say.
    form->close();
    EXPECT_FALSE(form->isVisible());
    plc.registers[200] = 456;
    form->show();
    settle();
    EXPECT_EQ(plc.callsOf("RdRTC").size(), 3u);
    EXPECT_EQ(form->E(200)->boxText(), "456");
    activate();
    EXPECT_EQ(form->statusText(), "Reading data to PLC succeded.");
}

TEST_F(ProcessPageTest, SelectingProcessWhileHiddenReadsNothing) {
    connectPlc();
    // Selecting the page while the window is hidden does not read; the read happens when the
    // window is shown.
    form->PageControl1->setCurrentWidget(form->TabSheet1);
    settle();
    EXPECT_TRUE(plc.callsOf("RdRTC").empty());
    form->show();
    settle();
    EXPECT_EQ(plc.callsOf("RdRTC").size(), 1u);
}

TEST_F(ProcessPageTest, WindowFrameAndFormValues) {
    EXPECT_EQ(form->windowTitle(), "Settings ");
    EXPECT_EQ(form->size(), QSize(657, 492));
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(form->BtnLezen->text(), " PC <--- Update");
    EXPECT_EQ(form->BtnWrite->text(), "Write ---> PLC");
    EXPECT_EQ(form->E214->displayFormat(), "HH:mm");
    // The time editor's initial value is 23:07, and formValues gives the boxes' initial texts.
    EXPECT_EQ(form->E214->time(), QTime(23, 7));
    EXPECT_EQ(form->E(207)->toolTip(), "0-100 (10-1Bar)");
    EXPECT_EQ(form->E(207)->minimum(), 10);
    EXPECT_EQ(form->E(221)->maximum(), 10001);
    EXPECT_EQ(form->E(221)->toolTip(), "0-10000 (m3/h)");
    EXPECT_EQ(form->E(216)->toolTip(), "Time delay for switching heater on and off");
    const QStringList formValues = {"600", "600", "600", "600", "600", "600", "600",
                                    "600", "10",  "40",  "40",  "30",  "10",  "20",
                                    "600", "50",  "50",  "40",  "40",  "10",  "1000"};
    EXPECT_EQ(SpinTexts(*form), formValues);
    for (int a = 200; a <= 221; ++a) {
        if (a == 214) continue;
        EXPECT_EQ(form->E(a)->singleStep(), 1);
        // Every box, including R221 with its maximum of 10001, takes at most 4 typed characters.
        EXPECT_EQ(form->E(a)->maxChars(), 4);
    }
}

}  // namespace

namespace {

// A screen reader names each editor by the heading of its group and its caption; the last
// row's two groups sit right under HEATER and must not take its name.
TEST_F(ProcessPageTest, ScreenReadersNameEachEditorAfterItsOwnGroup) {
    const struct {
        const char* editor;
        const char* name;
    } cases[] = {
        {"E200", "TRANSFER PUMP: Constant FA"},
        {"E213", "DOSING: Every time span"},
        {"E207", "WATER REAKTION TANK: Low pressure supply"},
        {"E219", "STORAGE TANKS: Height of the H2O2"},
        {"E208", "HEATER: Temp. hysteresis"},
        {"E216", "HEATER: Delay switching"},
        {"E220", "COOLER: Temp. hysteresis"},
        {"E217", "COOLER: Delay switching"},
        {"E215", "Rinse valve"},  // no heading stands above its column
        {"E221", "SEWAGE SENSOR: Max.  range"},
        {"E214", "DATA: Sample time"},
    };
    for (const auto& c : cases) {
        // Editors are looked up by object name, so the case names must match the widgets' object
        // names.
        QWidget* editor = form->findChild<QWidget*>(c.editor);
        ASSERT_NE(editor, nullptr) << c.editor;
        EXPECT_EQ(editor->accessibleName().toStdString(), c.name) << c.editor;
    }
}

TEST_F(ProcessPageTest, RealActivationRunsTheGuard) {
    form->show();
    form->activateWindow();
    // The window system's activation, not the fixture's activate(), must apply the guard on its
    // own.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(form->statusText(), "Connect first!");
    EXPECT_FALSE(form->BtnWrite->isEnabled());
}

}  // namespace
