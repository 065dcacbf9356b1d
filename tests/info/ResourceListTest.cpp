// The resource list's text and its window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListWidget>

#include "info/InfoRes.h"
#include "info/ResourceList.h"

namespace {

// Each rule line must equal these 51 hyphens exactly, so a rule one character longer or shorter
// counts as a text line and fails both the heading checks and the count of rules.
const QString kRule(51, u'-');
const QChar kOrdinal(0x00BA);  // º, not the degree sign U+00B0

// Lines are named by their 1-based number, so every index below is that number minus one.
TEST(ResourceList, HasItsEightyOneLinesFromRuleToSewageSensor) {
    const QStringList lines = info::ResourceListLines();
    ASSERT_EQ(lines.size(), 81);
    EXPECT_EQ(lines.first(), kRule);
    EXPECT_EQ(lines.last(), "R 221   max range of the sewage sensor");
    // Headings between rules (line numbers counted from 1).
    const struct {
        int line;
        const char* heading;
    } headings[] = {{2, "Flags statussen"},
                    {11, "Flags alarmen"},
                    {33, "Registers run-time, simulatie (...)"},
                    {56, "Registers instellingen"}};
    for (const auto& h : headings) {
        EXPECT_EQ(lines[h.line - 2], kRule) << h.line;
        EXPECT_EQ(lines[h.line - 1], h.heading);
        EXPECT_EQ(lines[h.line], kRule) << h.line;
    }
    // Four headings with two rules each make exactly 8, so no rule may appear anywhere except
    // around a heading.
    EXPECT_EQ(lines.count(kRule), 8);
    for (int blank : {17, 28, 31, 45, 68, 79}) EXPECT_EQ(lines[blank - 1], " ") << blank;
    EXPECT_EQ(lines[54 - 1], "");
    EXPECT_EQ(lines[4 - 1], "F 100   status skid: OFF");
    EXPECT_EQ(lines[46 - 1], "R 110   level of the H2O2 in storage tank  [0 ... 1000] (0.1%)");
    EXPECT_EQ(lines[80 - 1],
              "R 220   temp hysteresis of the cooler  [5 ... 30] (0.1" + QString(kOrdinal) + "C)");
}

// Every line is scanned. The degree sign U+00B0 must be absent everywhere, and the 1-based numbers
// of the lines holding the ordinal indicator must be exactly these seven, in this order.
TEST(ResourceList, DegreeMarksAreTheOrdinalIndicatorOnExactlyTheirLines) {
    const QStringList lines = info::ResourceListLines();
    QList<int> withMark;
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_FALSE(lines[i].contains(QChar(0x00B0))) << i + 1;
        if (lines[i].contains(kOrdinal)) withMark << i + 1;
    }
    EXPECT_EQ(withMark, (QList<int>{35, 36, 37, 62, 63, 66, 80}));
    EXPECT_EQ(lines[35 - 1],
              "R 100(600)   water temperature in reaction tank (0.1 " + QString(kOrdinal) + "C)");
    EXPECT_EQ(lines[62 - 1],
              "R 204   water temperature reactiontank to high (10" + QString(kOrdinal) + "C)");
}

// Activating the window several times, and then calling SetInfo directly, must each leave 81
// items. A fill that appended again each time would give 162 after the second pass.
TEST(ResourceListWindow, FillsOnceAndDoesNotGrowOnReactivation) {
    TInfoResForm form;
    EXPECT_EQ(form.windowTitle(), "InfoResForm");
    EXPECT_EQ(form.ListBoxInfo->count(), 0) << "empty until first activated";
    for (int i = 0; i < 3; ++i) {
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&form, &activate);
        EXPECT_EQ(form.ListBoxInfo->count(), 81);
    }
    form.SetInfo();
    EXPECT_EQ(form.ListBoxInfo->count(), 81);
    EXPECT_EQ(form.ListBoxInfo->item(0)->text(), kRule);
    // Item 80 is the 81st and last line of the list.
    EXPECT_EQ(form.ListBoxInfo->item(80)->text(), "R 221   max range of the sewage sensor");
}

TEST(ResourceListWindow, LooksAsDesigned) {
    TInfoResForm form;
    EXPECT_EQ(form.Label1->text(), "PLC resourses");
    EXPECT_EQ(form.Label1->pos(), QPoint(240, 12));
    EXPECT_TRUE(form.Label1->font().bold());
    EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
    EXPECT_EQ(form.ListBoxInfo->geometry(), QRect(8, 48, 641, 473));
    EXPECT_EQ(form.ListBoxInfo->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0x80));
    EXPECT_EQ(form.ListBoxInfo->palette().color(QPalette::Text), QColor(0, 0, 0xFF));
    EXPECT_TRUE(form.ListBoxInfo->font().bold());
    EXPECT_FALSE(form.ListBoxInfo->isSortingEnabled());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0xEC, 0xF5, 0xFF));
    // The list is filled and shown so that its rows are laid out before their heights are
    // measured.
    form.SetInfo();
    form.show();
    EXPECT_EQ(form.ListBoxInfo->visualItemRect(form.ListBoxInfo->item(53)).height(), 16)
        << "the empty line is a full row";
    EXPECT_EQ(form.ListBoxInfo->visualItemRect(form.ListBoxInfo->item(1)).height(), 16);
}

}  // namespace
