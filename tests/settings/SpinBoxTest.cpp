// The spin box widget as the operator meets it: typing, arrows and leaving the box.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "settings/SpinBox.h"

namespace {

// A shown, active window holding the box under test and a second box to move focus to.
class SpinBoxTest : public ::testing::Test {
  protected:
    // A second box is built so focus can be moved away from the box under test, since leaving the
    // box is what corrects it. Each call adds a layout to the window, so each test calls this
    // once.
    SpinBox* make(int32_t minimum, int32_t maximum, int32_t step, int maxChars) {
        box = new SpinBox(minimum, maximum, step, maxChars, &window);
        other = new SpinBox(0, 100, 1, 3, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // Key clicks and focus changes act only on an active window, so the test fails early here
        // if the window never becomes active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        return box;
    }
    // Clearing the box before typing makes the character limit apply to the new keys alone, not to
    // what the box held before.
    void retype(const QString& keys) {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, keys);
    }
    void leave() {
        other->setFocus();
        // The focus-out is handled only once events are processed, so without this the check would
        // still see the uncorrected text.
        QCoreApplication::processEvents();
    }
    QWidget window;
    SpinBox* box = nullptr;
    SpinBox* other = nullptr;
};

// Typing stops at four characters, but arrows step past that limit: 9999 goes to 10000 and then
// 10001, and a further step stays at the maximum of 10001.
TEST_F(SpinBoxTest, TypingStopsAtFourCharactersButArrowsReachTheMaximum) {
    make(0, 10001, 1, 4);
    retype("123456");
    EXPECT_EQ(box->boxText(), "1234");
    retype("9999");
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->boxText(), "10000");
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->boxText(), "10001");
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->boxText(), "10001");
    EXPECT_EQ(box->value(), 10001);
}

// A value set by the program is clamped to the range (20000 becomes 10001, -7 becomes 0) but is
// not cut to the four typed characters.
TEST_F(SpinBoxTest, SystemValueIsClampedAndNotCutToTheTypingLimit) {
    make(0, 10001, 1, 4);
    box->setValue(10001);
    EXPECT_EQ(box->boxText(), "10001");
    box->setValue(20000);
    EXPECT_EQ(box->boxText(), "10001");
    box->setValue(-7);
    EXPECT_EQ(box->boxText(), "0");
}

TEST_F(SpinBoxTest, LettersAreNotTypedSignsAre) {
    make(0, 1000, 1, 4);
    retype("1a2b");
    EXPECT_EQ(box->boxText(), "12");
    retype("-");
    EXPECT_EQ(box->boxText(), "-");
}

// While the box has focus nothing is corrected. On leaving, numbers are clamped (99 becomes 30, 1
// becomes 5), while a lone sign or an empty box stays as typed and its value reads as the minimum,
// 5.
TEST_F(SpinBoxTest, LeavingTheBoxCorrectsNumbersOnly) {
    make(5, 30, 1, 4);
    retype("99");
    EXPECT_EQ(box->boxText(), "99");  // no correction while the operator is in the box
    leave();
    EXPECT_EQ(box->boxText(), "30");
    retype("1");
    leave();
    EXPECT_EQ(box->boxText(), "5");
    retype("-");
    leave();
    EXPECT_EQ(box->boxText(), "-");
    EXPECT_EQ(box->value(), 5);
    retype("");
    leave();
    EXPECT_EQ(box->boxText(), "");
    EXPECT_EQ(box->value(), 5);
}

// The step is 10 within 50..150, so 140 goes to 150 and then stays there. An empty box counts as
// the minimum 50, and 50 minus 10 is clamped back to 50.
TEST_F(SpinBoxTest, ArrowsStepByTheStepWithinTheRange) {
    make(50, 150, 10, 3);
    box->setBoxText("140");
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->boxText(), "150");
    QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(box->boxText(), "150");
    box->setBoxText("");
    QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(box->boxText(), "50");
}

}  // namespace
