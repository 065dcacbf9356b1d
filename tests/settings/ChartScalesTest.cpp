// The Graphics page: axis maxima loaded at creation and stored at every close.
#include <QFile>
#include <QSettings>

#include "config/RegistryIni.h"
#include "settings/ChartScales.h"
#include "settings/SpinBox.h"
#include "tests/settings/WindowFixture.h"

namespace {

using ChartScalesTest = SettingsWindowTest;

// The order matches Shown, so index i names the key in the Scale section for the i-th maximum box.
const char* kNames[] = {"Temperature", "SewageFlow", "Redox", "Pressure", "Flowmeter"};

// Returns the raw texts of the boxes, not their values, so empty or out-of-range text is compared
// as it stands.
QStringList Shown(TInstelForm& f) {
    return {f.EditScaleMaxTemp->boxText(), f.EditScaleMaxSew->boxText(),
            f.EditScaleMaxRed->boxText(), f.EditScaleMaxPrs->boxText(), f.SpinEditFlow->boxText()};
}

QStringList Stored() {
    config::RegistryIni registry(config::kToravelKey);
    QStringList out;
    // "<missing>" marks a key that is absent, as opposed to one stored empty.
    for (const char* name : kNames) out << registry.readStringOr("Scale", name, "<missing>");
    return out;
}

void Store(const QStringList& texts) {
    config::RegistryIni registry(config::kToravelKey);
    for (int i = 0; i < 5; ++i)
        if (!texts[i].isNull()) registry.writeString("Scale", kNames[i], texts[i]);
}

TEST_F(ChartScalesTest, MissingScaleShowsDefaultsAndClosingStoresThem) {
    // The fixture starts with no Scale section, so every box must fall back to its default.
    EXPECT_FALSE(config::RegistryIni(config::kToravelKey).sectionExists("Scale"));
    const QStringList defaults = {"100", "10000", "1600", "5", "10000"};
    EXPECT_EQ(Shown(*form), defaults);
    form->show();
    form->close();
    EXPECT_EQ(Stored(), defaults);
}

TEST_F(ChartScalesTest, StoredTextsComeBackUnchangedAtTheNextStart) {
    struct Case {
        const char* what;
        QStringList stored;  // a null string: the value is missing
        QStringList shown;
    } cases[] = {
        {"out of range is not clamped",
         {"999", "20000", "50", "99", "500"},
         {"999", "20000", "50", "99", "500"}},
        {"empty stays empty", {"", "", "", "", ""}, {"", "", "", "", ""}},
        {"a missing value takes its default",
         {"120", QString(), "1800", QString(), "abc"},
         {"120", "10000", "1800", "5", "abc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty configuration, so a value missing from the case is truly
        // absent.
        testenv::ClearConfig();
        Store(c.stored);
        // A new form reads the Scale section when it is created; no showing is needed.
        TInstelForm next(*session);
        EXPECT_EQ(Shown(next), c.shown);
        next.show();
        next.close();
        // Closing writes back what is shown, so in the third case the missing values are now
        // stored as their defaults.
        EXPECT_EQ(Stored(), c.shown);
    }
}

TEST_F(ChartScalesTest, ClosingStoresTheTextAsItStandsEveryTime) {
    form->show();
    // setBoxText sets the text without the range correction, so 20000 is stored although the box's
    // maximum is 10001.
    form->EditScaleMaxSew->setBoxText("20000");  // typed beyond range, not yet corrected
    form->EditScaleMaxRed->setBoxText("");
    form->close();
    EXPECT_EQ(Stored(), QStringList({"100", "20000", "", "5", "10000"}));

    form->show();
    // Only pressure changes. The earlier out-of-range and empty texts are stored again unchanged
    // at this close.
    form->EditScaleMaxPrs->setValue(7);
    form->close();
    EXPECT_EQ(Stored(), QStringList({"100", "20000", "", "7", "10000"}));

    TInstelForm next(*session);  // the next start
    EXPECT_EQ(Shown(next), QStringList({"100", "20000", "", "7", "10000"}));
}

TEST_F(ChartScalesTest, MinimumBoxesShowZeroAndCannotBeEdited) {
    for (SpinBox* box :
         {form->SpinEdit1, form->SpinEdit2, form->SpinEdit3, form->SpinEdit4, form->SpinEdit5}) {
        // The minimum boxes have a range of 0 to 0 and stay disabled.
        EXPECT_EQ(box->boxText(), "0");
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->minimum(), 0);
        EXPECT_EQ(box->maximum(), 0);
    }
    // Activation enables the guarded controls when online, but these boxes are not among them.
    activate();  // the guard leaves them disabled, online or not
    EXPECT_FALSE(form->SpinEdit1->isEnabled());
    EXPECT_EQ(form->SpinEdit2->toolTip(), "100-10001 (m3/h)");
    EXPECT_EQ(form->SpinEdit2->singleStep(), 1000);
    form->show();
    form->close();
    config::RegistryIni registry(config::kToravelKey);
    // The minimum boxes are never written to the Scale section.
    EXPECT_FALSE(registry.valueExists("Scale", "SpinEdit1"));
}

TEST_F(ChartScalesTest, MaximumBoxesHaveTheirRangesStepsAndLimits) {
    struct Case {
        SpinBox* box;
        int32_t minimum, maximum, step;
        int maxChars;
        const char* hint;
    } cases[] = {
        {form->EditScaleMaxTemp, 50, 150, 10, 3, "50-150 Digr.C"},
        {form->EditScaleMaxSew, 100, 10001, 1000, 5, "100-10001 (m3/h)"},
        {form->EditScaleMaxRed, 100, 2000, 100, 4, "100-2000 (mV)"},
        {form->EditScaleMaxPrs, 1, 10, 1, 2, "1-10 (Bar)"},
        {form->SpinEditFlow, 1000, 12000, 1000, 5, "1000-10000 (Bar)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(c.box->minimum(), c.minimum);
        EXPECT_EQ(c.box->maximum(), c.maximum);
        EXPECT_EQ(c.box->singleStep(), c.step);
        // maxChars limits how many characters can be typed, separately from the range.
        EXPECT_EQ(c.box->maxChars(), c.maxChars);
        EXPECT_EQ(c.box->toolTip(), c.hint);
    }
}

}  // namespace
