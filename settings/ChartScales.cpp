/*
 * Keeps the five chart axis rows in one static table and moves their texts between the registry
 * section and a string list. Both directions walk the table in its order, so index i of the list
 * always means the same axis.
 */
#include "settings/ChartScales.h"

#include "config/RegistryIni.h"

namespace settings {

const std::array<ChartScale, kScaleCount>& ChartScales() {
    // A function-local static, built on first call and shared by every caller, so each caller's
    // index 0..4 refers to the same row.
    static const std::array<ChartScale, kScaleCount> table = {{
        {"Temperature:", "digr.C", 50, 150, 10, 3, "50-150 Digr.C", "Temperature", "100"},
        {"Sewage Flow:", "m3/h", 100, 10001, 1000, 5, "100-10001 (m3/h)", "SewageFlow", "10000"},
        {"Redox:", "mV", 100, 2000, 100, 4, "100-2000 (mV)", "Redox", "1600"},
        {"Pressure:", "Bar", 1, 10, 1, 2, "1-10 (Bar)", "Pressure", "5"},
        {"Flow:", "m3/day", 1000, 12000, 1000, 5, "1000-10000 (Bar)", "Flowmeter", "10000"},
    }};
    return table;
}

QStringList LoadScaleTexts() {
    config::RegistryIni registry(config::kToravelKey);
    QStringList texts;
    for (const ChartScale& scale : ChartScales())
        texts << registry.readStringOr(kScaleSection, scale.valueName, scale.defaultText);
    return texts;
}

void StoreScaleTexts(const QStringList& texts) {
    config::RegistryIni registry(config::kToravelKey);
    // Stops at the shorter of the table and the list: three texts write only the first three
    // values, and entries past the fifth are ignored.
    for (int i = 0; i < kScaleCount && i < texts.size(); ++i)
        registry.writeString(kScaleSection, ChartScales()[i].valueName, texts[i]);
    registry.close();
}

}  // namespace settings
