// The settings window against the built-in simulated skid, as an operator uses it.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>

#include "plc/Link.h"
#include "plc/PlcSession.h"
#include "plc/SimulatedSkidDriver.h"
#include "settings/Instellingen.h"
#include "settings/RadioGroup.h"
#include "settings/SpinBox.h"
#include "softplc/SkidRetentive.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

class RealSkidTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        session = testenv::ManualSession();
        ASSERT_TRUE(testenv::Open(*session)) << session->status().result;
        form = std::make_unique<TInstelForm>(*session);
    }
    void TearDown() override {
        form.reset();
        session.reset();
    }
    void settle() { testenv::Settle(*session); }
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<TInstelForm> form;
};

// The Process tab is switched to first because showing it is what triggers the read, so the status
// already reports a successful read before any value is changed. The three boxes and the sample
// time are then written and read back from the skid.
TEST_F(RealSkidTest, ReadChangeWriteReadBack) {
    form->show();
    form->PageControl1->setCurrentWidget(form->TabSheet1);  // reads
    settle();
    EXPECT_EQ(form->statusText(), "Reading data to PLC succeded.");
    form->E(200)->setValue(321);
    form->E(207)->setValue(55);
    form->E(221)->setValue(10001);
    // R214 holds the sample time as hour times 100 plus minute, so 7:05 is stored as 705, which
    // the check below reads straight from the skid's memory.
    form->E214->setTime(QTime(7, 5));
    form->BtnWrite->click();
    settle();
    EXPECT_EQ(form->statusText(), "Writing data to PLC succeded");
    EXPECT_EQ(plc::BuiltInSkid().memory().reg(214), 705);

    // These boxes are overwritten with other values, so the read-back can pass only if the values
    // come from the PLC. E221 is left at 10001 and is checked the same way.
    form->E(200)->setValue(1);
    form->E(207)->setValue(1);
    form->E214->setTime(QTime(1, 1));
    form->BtnLezen->click();
    settle();
    EXPECT_EQ(form->E(200)->boxText(), "321");
    EXPECT_EQ(form->E(207)->boxText(), "55");
    EXPECT_EQ(form->E(221)->boxText(), "10001");
    EXPECT_EQ(form->E214->time(), QTime(7, 5));
}

// Run, stop, warm restart and clearing the registers are each checked against the skid's own
// state, not only against the window's status text.
TEST_F(RealSkidTest, RunStopRestartClear) {
    softplc::SoftPlc& skid = plc::BuiltInSkid();
    const QString ok = QString::fromLatin1(LinkMessage(LINK_OK));
    // This arms an answer of Yes for the next modal dialog only, so it is called again before each
    // click whose confirmation the test must answer.
    auto yes = [] {
        testenv::AnswerNextModal([](QWidget* box) { testenv::ClickButton(box, "Yes"); });
    };
    yes();
    form->BtnStop->click();
    settle();
    EXPECT_EQ(form->statusText(), ok);
    EXPECT_FALSE(skid.isRunning());
    form->BtnRun->click();
    settle();
    EXPECT_TRUE(skid.isRunning());
    // Item 1 of the restart items is WARM.
    form->RadioGroup2->setItemIndex(1);
    yes();
    form->BtnRestart->click();
    settle();
    EXPECT_EQ(form->controlResult(), LINK_OK);
    EXPECT_TRUE(skid.isRunning());

    // Putting 444 straight into skid memory, and seeing it shown, proves the read path first. A
    // later factory value can then be told apart from a stale one.
    skid.memory().reg(205) = 444;
    form->BtnLezenClick();
    settle();
    ASSERT_EQ(form->E(205)->boxText(), "444");
    form->RadioGroup1->setItemIndex(1);  // REGISTERS
    yes();
    form->BtnClear->click();
    settle();
    EXPECT_EQ(form->controlResult(), LINK_OK);
    // Cleared registers: from its next scan on the skid runs with its factory settings
    // (R205 28.0 °C), and a read shows them; the read is repeated until that scan came.
    const QString factorySetpoint =
        QString::number(softplc::DefaultSettings()[skid::kSetTempSetpoint - 200]);
    QString shown;
    // This polls at most 200 times with 10 ms waits, about two seconds, and stops as soon as the
    // box shows the factory setpoint.
    for (int tries = 0; tries < 200 && shown != factorySetpoint; ++tries) {
        QTest::qWait(10);
        form->BtnLezenClick();
        settle();
        shown = form->E(205)->boxText();
    }
    EXPECT_EQ(shown, factorySetpoint);
}

}  // namespace
