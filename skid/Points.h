// The skid's points: one row for every register and flag that the station and the skid's
// PLC program exchange, with what the station knows about it - the block that carries it,
// its scale and unit, the name the operator reads, a setting's range and workshop value, an
// alarm's event texts, a value's simulation twin, a simulation panel's card output and the
// resource list's line. The picture, the settings page, the simulation window, the resource
// list, the record and the skid's program all take these facts from here, so a point moved
// or renamed here moves everywhere. The addresses are fixed by the PLC program on the real
// skid: do not move them.
#pragma once

#include <array>
#include <cstdint>

#include "skid/Blocks.h"

namespace skid {

// The medium of a point. A point is identified by kind and address together, because registers and
// flags reuse the same numbers: R100 and F100, R600 and F600, R620 and F620 are all separate rows
// here.
enum class Kind { Register, Flag };

// One catalogue row, built with designated initializers so that each row names only the fields it
// uses. Every other field keeps the default given below, and the checks at the end of the file
// read those defaults (0, -1, empty text) as "not given".
struct Point {
    Kind kind;
    // The address within its medium. It must lie inside *block with the same medium
    // (EachLiesInItsBlock), and no other point of the same kind may have it (NoAddressTwice).
    int32_t address;
    // The block in which the station carries it: the poll tick's where the tick reads it,
    // else the settings page's or the simulation window's.
    const Block* block;

    // How the station shows the value: divided by `divisor`, followed by `unit`.
    int divisor = 1;
    // SliderText appends it with no blank, so a simulated temperature reads "Temp. FA tank:
    // 34.5C". Every setting must have a non-empty unit (SettingsComplete).
    const char* unit = "";
    // The name the operator reads: a value's hover text on the picture, a status flag's
    // word in the status label, an alarm's indicator caption, a setting's caption, a
    // simulation slider's or panel's caption.
    const char* name = "";
    // What the operator may set: a setting's range on the settings page, a simulation
    // slider's range.
    int32_t minimum = 0;
    // A setting needs minimum <= maximum, while a simulation slider needs maximum strictly above
    // minimum (SlidersComplete). The default 0..0 therefore fails as a slider range.
    int32_t maximum = 0;

    // Settings: the editor's hover text, what it shows before the first read from the
    // PLC, and the value the skid leaves the workshop with.
    const char* hint = "";
    // For each setting this must lie within minimum..maximum; for R214 that range is in minutes of
    // the day.
    int32_t formValue = 0;
    // Checked against minimum..maximum for every setting except R214. R214's value is checked as
    // hours * 100 + minutes, so 15 means 00:15.
    int32_t factoryDefault = 0;

    // Alarms: the entries of the event text table that name the alarm raised and cleared
    // (-1: none), and the words the skid's program writes to its history.
    int eventRaised = -1;
    // For each alarm F106..F121, both indices must be 0 or more (AlarmsComplete). The default -1
    // is allowed elsewhere, for example on F105, which lies outside that run.
    int eventCleared = -1;
    // Must be non-empty for each alarm F106..F121; other points leave it empty.
    const char* historyText = "";

    // A run-time value and its simulation twin name each other (R100 and R600); 0: none.
    int32_t twin = 0;

    // A card input the simulation window switches: the card output its panel stands for
    // (O80..O87, O112..O118; 0: no panel) and what stands between output and flag in the
    // panel's hover text - O83's has always shown without the first blank.
    int output = 0;
    // PanelHint puts this between "O<output>" and "F<address>", so the default gives "O80 - F610".
    const char* outputSeparator = " - ";

    // The resource list's text for it, after the address; empty: not listed.
    const char* resourceText = "";
};

namespace points {

// ---- Registers --------------------------------------------------------------------------

inline constexpr Point SkidNumber{
    .kind = Kind::Register, .address = 10, .block = &blocks::SkidNumber, .name = "Skid"};

// Run-time values, R100..R117; R118..R121 are read with them but carry nothing.
inline constexpr Point ReactionTemp{
    .kind = Kind::Register,
    .address = 100,
    .block = &blocks::Values,
    .divisor = 10,
    .unit = "\u00b0C",
    .name = "Water temperature in  reaction tank  ",
    .twin = 600,
    .resourceText = "water temperature in reaction tank (0.1 \u00baC)"};
// Divisor 10: a raw 235 reads as 23.5 followed by the degree sign. Its twin R601 must name 101
// back and carry the same divisor 10 (TwinsAgree).
inline constexpr Point H2o2Temp{.kind = Kind::Register,
                                .address = 101,
                                .block = &blocks::Values,
                                .divisor = 10,
                                .unit = "\u00b0C",
                                .name = "H2O2 temperature in storage tank",
                                .twin = 601,
                                .resourceText = "H2O2 temperature in storage tank (0.1 \u00baC)"};
// Paired with R602 in the same way; both rows use divisor 10, so the slider position and the
// run-time value have one scale.
inline constexpr Point FaTemp{.kind = Kind::Register,
                              .address = 102,
                              .block = &blocks::Values,
                              .divisor = 10,
                              .unit = "\u00b0C",
                              .name = "FA temperature in storage tank  ",
                              .twin = 602,
                              .resourceText = "FA temperature in storage tank (0.1 \u00baC)"};
// Divisor 10, so a raw 35 shows as 3.5 Bar. Its twin R603 limits its slider to 0..100, which is
// 0.0 to 10.0 Bar.
inline constexpr Point WaterPressure{.kind = Kind::Register,
                                     .address = 103,
                                     .block = &blocks::Values,
                                     .divisor = 10,
                                     .unit = "Bar",
                                     .name = "Pressure water supply",
                                     .twin = 603,
                                     .resourceText = "pressure watersupply (0.1 Bar)"};
// Divisor 100, so a raw 250 shows as 2.5 Bar. Twin R604 has the same divisor, so its slider's
// 0..1000 spans 0 to 10 Bar.
inline constexpr Point H2o2Pressure{
    .kind = Kind::Register,
    .address = 104,
    .block = &blocks::Values,
    .divisor = 100,
    .unit = "Bar",
    .name = "Pressure H2O2 in storage tank ",
    .twin = 604,
    .resourceText = "pressure H2O2 in storage tank [0 ... 1000] (0.1Bar)"};
// Same scale as the H2O2 pressure; twin R605 is the last register of SimValues.
inline constexpr Point FaPressure{
    .kind = Kind::Register,
    .address = 105,
    .block = &blocks::Values,
    .divisor = 100,
    .unit = "Bar",
    .name = "Pressure FA in storage tank ",
    .twin = 605,
    .resourceText = "pressure FA in storage tank [0 ... 1000] (0.1Bar)"};
// The resource list pairs R106..R109 with R606..R609 as well; the station neither reads nor
// writes those.
inline constexpr Point RedoxUntreated{.kind = Kind::Register,
                                      .address = 106,
                                      .block = &blocks::Values,
                                      .unit = "mV",
                                      .name = "Redox untreated",
                                      .twin = 606,
                                      .resourceText = "Redox untreated [-1500 ... 1500] (mV)"};
// Divisor 1, so millivolts show as raw integers, negative ones included. Twin 607 has no row;
// TwinsAgree allows that only because R607 lies in neither SimValues (R600..R605) nor Values
// (R100..R121).
inline constexpr Point RedoxTreated{.kind = Kind::Register,
                                    .address = 107,
                                    .block = &blocks::Values,
                                    .unit = "mV",
                                    .name = "Redox treated (-1500 - 1500)",
                                    .twin = 607,
                                    .resourceText = "Redox treated [-1500 ... 1500] (mV)"};
// Twin 608 is unlisted like 607 and passes TwinsAgree for the same reason. The flow shows unscaled
// in m3/h.
inline constexpr Point SewageFlow{.kind = Kind::Register,
                                  .address = 108,
                                  .block = &blocks::Values,
                                  .unit = "m3/h",
                                  .name = "Sewage flow",
                                  .twin = 608,
                                  .resourceText = "Sewage flow [m3/h]"};
// Divisor 10 with unit "%": a raw 1000 reads as 100%. It shares its name with R108 and differs
// only by unit; names are not checked for uniqueness.
inline constexpr Point SewageFlowRel{.kind = Kind::Register,
                                     .address = 109,
                                     .block = &blocks::Values,
                                     .divisor = 10,
                                     .unit = "%",
                                     .name = "Sewage flow",
                                     .twin = 609,
                                     .resourceText = "Sewage flow 0 ... 1000 [0.1%]"};
// Has no twin (twin stays 0), so TwinsAgree skips it. A raw 735 shows as 73.5 followed by "%
// level".
inline constexpr Point H2o2Level{
    .kind = Kind::Register,
    .address = 110,
    .block = &blocks::Values,
    .divisor = 10,
    .unit = "% level",
    .name = "Level of the H2O2 in storage tank",
    .resourceText = "level of the H2O2 in storage tank  [0 ... 1000] (0.1%)"};
// Same scale and unit as the H2O2 level, with no simulation twin.
inline constexpr Point FaLevel{
    .kind = Kind::Register,
    .address = 111,
    .block = &blocks::Values,
    .divisor = 10,
    .unit = "% level",
    .name = "level of the FA in storage tank",
    .resourceText = "level of the FA in storage tank  [0 ... 1000] (0.1%)"};
// Divisor 1: the counter shows in whole millilitres.
inline constexpr Point FaCounter{.kind = Kind::Register,
                                 .address = 112,
                                 .block = &blocks::Values,
                                 .unit = "mL",
                                 .name = "Value dosing pump FA   ",
                                 .resourceText = "value flow counter FA  (mL)"};
// Same unscaled millilitre counter for H2O2, in the register after R112.
inline constexpr Point H2o2Counter{.kind = Kind::Register,
                                   .address = 113,
                                   .block = &blocks::Values,
                                   .unit = "mL",
                                   .name = "Value dosing pump H2O2",
                                   .resourceText = "value flow counter H2O2 (mL)"};
// Divisor 10, so a raw 600 shows as 60%. No twin, so the simulation window has no slider for it.
inline constexpr Point H2o2DosingSetpoint{
    .kind = Kind::Register,
    .address = 114,
    .block = &blocks::Values,
    .divisor = 10,
    .unit = "%",
    .name = "Setpoint dosing pump H2O2",
    .resourceText = "setpoint dosingpump H2O2 [0 ... 1000] (0.1%)"};
// Same 0.1% scale as R114.
inline constexpr Point FaDosingSetpoint{
    .kind = Kind::Register,
    .address = 115,
    .block = &blocks::Values,
    .divisor = 10,
    .unit = "%",
    .name = "Setpoint dosing pump FA",
    .resourceText = "setpoint dosingpump FA [0 ... 1000] (0.1%)"};
// Same 0.1% scale. This is the value register R116, distinct from the setting R202, whose caption
// is "Setpoint H2O2".
inline constexpr Point H2o2TransferSetpoint{
    .kind = Kind::Register,
    .address = 116,
    .block = &blocks::Values,
    .divisor = 10,
    .unit = "%",
    .name = "Setpoint transfer pump H2O2",
    .resourceText = "setpoint transferpump H2O2 [0 ... 1000] (0.1%)"};
// Last listed value. R118..R121 are carried by the Values block but have no rows, so look-ups
// there return nullptr or -1.
inline constexpr Point FaTransferSetpoint{
    .kind = Kind::Register,
    .address = 117,
    .block = &blocks::Values,
    .divisor = 10,
    .unit = "%",
    .name = "Setpoint  transfer pump FA",
    .resourceText = "setpoint transferpump FA [0 ... 1000] (0.1%)"};

// Settings, R200..R221: retentive, a cold restart keeps them. The program never writes
// them; the operator does, on the settings page.
inline constexpr Point ConstantFa{.kind = Kind::Register,
                                  .address = 200,
                                  .block = &blocks::Settings,
                                  .unit = "0.1%",
                                  .name = "Constant FA",
                                  .minimum = 0,
                                  .maximum = 1000,
                                  .hint = "0-1000",
                                  .formValue = 600,
                                  .factoryDefault = 500,
                                  .resourceText = "constant FA [0 ... 1000]"};
// The scale lives only in the unit text and divisor stays 1, so the row holds raw register
// numbers: 600 with unit "0.1%" stands for 60.0%.
inline constexpr Point ConstantH2o2{.kind = Kind::Register,
                                    .address = 201,
                                    .block = &blocks::Settings,
                                    .unit = "0.1%",
                                    .name = "Constant H2O2",
                                    .minimum = 0,
                                    .maximum = 1000,
                                    .hint = "0-1000",
                                    .formValue = 600,
                                    .factoryDefault = 600,
                                    .resourceText = "constant H2O2 [0 ... 1000]"};
// Form value and workshop value are both 600, within 0..1000.
inline constexpr Point H2o2Transfer{.kind = Kind::Register,
                                    .address = 202,
                                    .block = &blocks::Settings,
                                    .unit = "0.1%",
                                    .name = "Setpoint H2O2",
                                    .minimum = 0,
                                    .maximum = 1000,
                                    .hint = "0-1000",
                                    .formValue = 600,
                                    .factoryDefault = 600,  // transfer pump at 60 %
                                    .resourceText = "setpoint transferpump H2O2 0 ... 1000 (0.1%)"};
// Workshop value 500 and form value 600 both pass the 0..1000 check.
inline constexpr Point FaTransfer{.kind = Kind::Register,
                                  .address = 203,
                                  .block = &blocks::Settings,
                                  .unit = "0.1%",
                                  .name = "Setpoint FA",
                                  .minimum = 0,
                                  .maximum = 1000,
                                  .hint = "0-1000",
                                  .formValue = 600,
                                  .factoryDefault = 500,  // transfer pump at 50 %
                                  .resourceText = "setpoint transferpump FA 0 ... 1000 (0.1%)"};
// Workshop value 350 with unit "0.1°C" means 35.0 °C, inside the 0..1000 range checked by
// SettingsComplete.
inline constexpr Point TempTooHigh{
    .kind = Kind::Register,
    .address = 204,
    .block = &blocks::Settings,
    .unit = "0.1\u00b0C",
    .name = "Temperature to high",
    .minimum = 0,
    .maximum = 1000,
    .hint = "0-1000 (10-1\u00b0C)",
    .formValue = 600,
    .factoryDefault = 350,  // reaction tank too hot above 35.0 °C
    .resourceText = "water temperature reactiontank to high (10\u00baC)"};
// The 280 workshop value lies between this setting's neighbours' workshop values, 200 (too low)
// and 350 (too high). No check ties the three together.
inline constexpr Point TempSetpoint{
    .kind = Kind::Register,
    .address = 205,
    .block = &blocks::Settings,
    .unit = "0.1\u00b0C",
    .name = "Setpoint temperature",
    .minimum = 0,
    .maximum = 1000,
    .hint = "0-1000 (10-1\u00b0C)",
    .formValue = 600,
    .factoryDefault = 280,  // 28.0 °C
    .resourceText = "setpoint of the water temperature in the reactiontank (0.1 \u00baC)"};
// Workshop value 200, that is 20.0 °C; only its own range 0..1000 is checked.
inline constexpr Point TempTooLow{
    .kind = Kind::Register,
    .address = 206,
    .block = &blocks::Settings,
    .unit = "0.1\u00b0C",
    .name = "Temperature to low",
    .minimum = 0,
    .maximum = 1000,
    .hint = "0-1000 (10-1\u00b0C)",
    .formValue = 600,
    .factoryDefault = 200,  // reaction tank too cold below 20.0 °C
    .resourceText = "water temperature reactiontank to low (10 = 1 C)"};
// The minimum here is 10, not 0. Workshop value 15 and form value 600 both lie within 10..1000, so
// SettingsComplete accepts them.
inline constexpr Point LowPressure{
    .kind = Kind::Register,
    .address = 207,
    .block = &blocks::Settings,
    .unit = "0.1Bar",
    .name = "Low pressure supply",
    .minimum = 10,
    .maximum = 1000,
    .hint = "0-100 (10-1Bar)",
    .formValue = 600,
    .factoryDefault = 15,  // water supply low below 1.5 bar
    .resourceText = "low pressure in water supply system (10 = 1 Bar)"};
// Range 5..30 holds both form value and workshop value 10. A value of 4 would fail the build.
inline constexpr Point HeaterHysteresis{
    .kind = Kind::Register,
    .address = 208,
    .block = &blocks::Settings,
    .unit = "0.1\u00b0C",
    .name = "Temp. hysteresis",
    .minimum = 5,
    .maximum = 30,
    .hint = "5-30 (0.5-3.0Bar)",
    .formValue = 10,
    .factoryDefault = 10,  // 1.0 °C
    .resourceText = "temp hysteresis of the heater 5 ... 30 (0.5 ... 3.0 \u00baC)"};
// Range 0..100 in 0.1 m units covers 0.0 to 10.0 m; 40 is 4.0 m.
inline constexpr Point FaSensorRange{
    .kind = Kind::Register,
    .address = 209,
    .block = &blocks::Settings,
    .unit = "0.1m",
    .name = "Max. level FA",
    .minimum = 0,
    .maximum = 100,
    .hint = "0-100",
    .formValue = 40,
    .factoryDefault = 40,  // level sensor range 4.0 m
    .resourceText = "max range of the level sensor in the FA storage tank  [0.1 metre]"};
// Same range and values as the FA sensor range, one register later.
inline constexpr Point H2o2SensorRange{
    .kind = Kind::Register,
    .address = 210,
    .block = &blocks::Settings,
    .unit = "0.1m",
    .name = "Max. level H2O2",
    .minimum = 0,
    .maximum = 100,
    .hint = "0-100",
    .formValue = 40,
    .factoryDefault = 40,
    .resourceText = "max range of the level sensor in the H2O2 storage tank  [0.1 metre]"};
// Seconds, 0..600; both values are 30.
inline constexpr Point FullDosingAtStart{
    .kind = Kind::Register,
    .address = 211,
    .block = &blocks::Settings,
    .unit = "sec",
    .name = "Ful dossing",
    .minimum = 0,
    .maximum = 600,
    .hint = "0-600sec",
    .formValue = 30,
    .factoryDefault = 30,  // full dosing for 30 s after start-up
    .resourceText = "time for full dosing capacity with start up (sec)"};
// Form value 10 and workshop value 600 differ, but both lie inside 0..600. The workshop value sits
// exactly on the maximum, which the inclusive check allows.
inline constexpr Point DosingSpan{.kind = Kind::Register,
                                  .address = 212,
                                  .block = &blocks::Settings,
                                  .unit = "sec",
                                  .name = "Time span",
                                  .minimum = 0,
                                  .maximum = 600,
                                  .hint = "0-600sec",
                                  .formValue = 10,
                                  .factoryDefault = 600,  // a time span of 10 min
                                  .resourceText = "time span for full dosing capacity (sec)"};
// Both 20 and 30 lie within 0..600.
inline constexpr Point FullDosingPerSpan{
    .kind = Kind::Register,
    .address = 213,
    .block = &blocks::Settings,
    .unit = "sec",
    .name = "Every time span",
    .minimum = 0,
    .maximum = 600,
    .hint = "0-600sec",
    .formValue = 20,
    .factoryDefault = 30,  // of which 30 s at full capacity
    .resourceText = "time for full dosing capacity every time span (sec)"};
// R214 holds hours * 100 + minutes. Its range and form value are minutes of the day, as the
// page's time editor takes them (00:00..23:59, 23:07); its workshop value is the register's.
inline constexpr Point SampleTime{
    .kind = Kind::Register,
    .address = 214,
    .block = &blocks::Settings,
    .unit = "HH:MM",
    .name = "Sample time",
    .minimum = 0,
    .maximum = 23 * 60 + 59,
    .hint = "",
    .formValue = 23 * 60 + 7,
    .factoryDefault = 15,  // log every 00:15
    .resourceText = "sample time to log data [00:01 ... 24:00] (HH:MM)"};
// RinseSwitch F614 refers to this duration; 120 seconds from the workshop, within 0..1000.
inline constexpr Point RinseTime{.kind = Kind::Register,
                                 .address = 215,
                                 .block = &blocks::Settings,
                                 .unit = "sec",
                                 .name = "Rinse valve",
                                 .minimum = 0,
                                 .maximum = 1000,
                                 .hint = "Time rinse water valve is open",
                                 .formValue = 600,
                                 .factoryDefault = 120,
                                 .resourceText = "time rinse water valve is open (sec)"};
// Its name is the same as R217's. Only addresses must be unique, so the two rows differ only in
// hint and address.
inline constexpr Point HeaterDelay{
    .kind = Kind::Register,
    .address = 216,
    .block = &blocks::Settings,
    .unit = "sec",
    .name = "Delay switching",
    .minimum = 0,
    .maximum = 100,
    .hint = "Time delay for switching heater on and off",
    .formValue = 50,
    .factoryDefault = 10,
    .resourceText = "time delay for swithing heater on and off (sec)"};
// Same range 0..100 and values as the heater delay.
inline constexpr Point CoolerDelay{
    .kind = Kind::Register,
    .address = 217,
    .block = &blocks::Settings,
    .unit = "sec",
    .name = "Delay switching",
    .minimum = 0,
    .maximum = 100,
    .hint = "Time delay for switching cooler on and off",
    .formValue = 50,
    .factoryDefault = 10,
    .resourceText = "time delay for swithing cooler on and off (sec)"};
// Height in 0.1 m: 40 is 4.0 m, within 0..100.
inline constexpr Point FaTankHeight{.kind = Kind::Register,
                                    .address = 218,
                                    .block = &blocks::Settings,
                                    .unit = "0.1m",
                                    .name = "Height of the FA",
                                    .minimum = 0,
                                    .maximum = 100,
                                    .hint = "0-100",
                                    .formValue = 40,
                                    .factoryDefault = 40,  // storage tank 4.0 m high
                                    .resourceText = "height of the FA storage tank  [0.1] (metre)"};
// Same as the FA tank height, at R219.
inline constexpr Point H2o2TankHeight{
    .kind = Kind::Register,
    .address = 219,
    .block = &blocks::Settings,
    .unit = "0.1m",
    .name = "Height of the H2O2",
    .minimum = 0,
    .maximum = 100,
    .hint = "0-100",
    .formValue = 40,
    .factoryDefault = 40,
    .resourceText = "height of the H2O2 storage tank  [0.1] (metre)"};
// Same range 5..30 as the heater hysteresis at R208.
inline constexpr Point CoolerHysteresis{
    .kind = Kind::Register,
    .address = 220,
    .block = &blocks::Settings,
    .unit = "0.1\u00b0C",
    .name = "Temp. hysteresis",
    .minimum = 5,
    .maximum = 30,
    .hint = "5-30 (0.5-3.0Bar)",
    .formValue = 10,
    .factoryDefault = 10,  // 1.0 °C
    .resourceText = "temp hysteresis of the cooler  [5 ... 30] (0.1\u00baC)"};
// Last of the 22 settings: SettingsComplete walks R200..R221, so this row closes the run. Its 1000
// values fit the range 0..10001.
inline constexpr Point SewageRange{.kind = Kind::Register,
                                   .address = 221,
                                   .block = &blocks::Settings,
                                   .unit = "m3/h",
                                   .name = "Max.  range",
                                   .minimum = 0,
                                   .maximum = 10001,
                                   .hint = "0-10000 (m3/h)",
                                   .formValue = 1000,
                                   .factoryDefault = 1000,  // flow sensor range 1000 m3/h
                                   .resourceText = "max range of the sewage sensor"};

// Simulation twins, set with the simulation window's sliders while simulation mode is on:
// the program then takes them instead of its analog card. Outside simulation mode the
// program keeps them equal to the values they stand for.
inline constexpr Point SimReactionTemp{.kind = Kind::Register,
                                       .address = 600,
                                       .block = &blocks::SimValues,
                                       .divisor = 10,
                                       .unit = "C",
                                       .name = "Temp. Reaction tank",
                                       .minimum = 0,
                                       .maximum = 1000,
                                       .twin = 100};
// Unit "C" rather than the degree sign, so SliderText writes "Temp. H2O2 tank: 23.5C" for position
// 235. Divisor 10 matches its twin R101, as TwinsAgree demands.
inline constexpr Point SimH2o2Temp{.kind = Kind::Register,
                                   .address = 601,
                                   .block = &blocks::SimValues,
                                   .divisor = 10,
                                   .unit = "C",
                                   .name = "Temp. H2O2 tank",
                                   .minimum = 0,
                                   .maximum = 1000,
                                   .twin = 101};
// Mirrors R101's twin setup, paired with R102 and with the same slider range 0..1000.
inline constexpr Point SimFaTemp{.kind = Kind::Register,
                                 .address = 602,
                                 .block = &blocks::SimValues,
                                 .divisor = 10,
                                 .unit = "C",
                                 .name = "Temp. FA tank",
                                 .minimum = 0,
                                 .maximum = 1000,
                                 .twin = 102};
// Slider 0..100 at divisor 10: position 35 reads "Water druk supply: 3.5Bar".
inline constexpr Point SimWaterPressure{.kind = Kind::Register,
                                        .address = 603,
                                        .block = &blocks::SimValues,
                                        .divisor = 10,
                                        .unit = "Bar",
                                        .name = "Water druk supply",
                                        .minimum = 0,
                                        .maximum = 100,
                                        .twin = 103};
// Slider 0..1000 at divisor 100: position 250 reads "Storage H2O2 tank druk: 2.5Bar", and position
// 1000 reads 10Bar.
inline constexpr Point SimH2o2Pressure{.kind = Kind::Register,
                                       .address = 604,
                                       .block = &blocks::SimValues,
                                       .divisor = 100,
                                       .unit = "Bar",
                                       .name = "Storage H2O2 tank druk",
                                       .minimum = 0,
                                       .maximum = 1000,
                                       .twin = 104};
// Same scale as R604; it is the last register of SimValues, so SlidersComplete(SimValues) ends
// here.
inline constexpr Point SimFaPressure{.kind = Kind::Register,
                                     .address = 605,
                                     .block = &blocks::SimValues,
                                     .divisor = 100,
                                     .unit = "Bar",
                                     .name = "Storage FA tank druk",
                                     .minimum = 0,
                                     .maximum = 1000,
                                     .twin = 105};
// Simulated tank levels in %, standing in for the plant's level switches and bars.
inline constexpr Point SimWaterTankLevel{.kind = Kind::Register,
                                         .address = 620,
                                         .block = &blocks::SimLevels,
                                         .unit = "%",
                                         .name = "Water tank level",
                                         .minimum = 0,
                                         .maximum = 100};
// No twin, so TwinsAgree skips it. Divisor 1 gives labels like "Buffer H2O2 tank level: 40%".
inline constexpr Point SimH2o2BufferLevel{.kind = Kind::Register,
                                          .address = 621,
                                          .block = &blocks::SimLevels,
                                          .unit = "%",
                                          .name = "Buffer H2O2 tank level",
                                          .minimum = 0,
                                          .maximum = 100};
// Range 0..100 in whole percent, like the other simulated levels.
inline constexpr Point SimFaBufferLevel{.kind = Kind::Register,
                                        .address = 622,
                                        .block = &blocks::SimLevels,
                                        .unit = "%",
                                        .name = "Buffer FA tank level",
                                        .minimum = 0,
                                        .maximum = 100};
// R623 lies in SimLevels (R620..R623) but outside SimulatedLevels (R620..R622), which the poll
// tick reads. The window writes it, but the tick does not read it back.
inline constexpr Point SimReactionLevel{.kind = Kind::Register,
                                        .address = 623,
                                        .block = &blocks::SimLevels,
                                        .unit = "%",
                                        .name = "Reactor tank level",
                                        .minimum = 0,
                                        .maximum = 100};

// ---- Flags: skid status and alarms, F100..F121 -----------------------------------------

inline constexpr Point StatusOff{.kind = Kind::Flag,
                                 .address = 100,
                                 .block = &blocks::Status,
                                 .name = "OFF",
                                 .resourceText = "status skid: OFF"};
// The name is the status word shown while the flag is set. It has no alarm texts, since the status
// flags lie below the F106..F121 run that AlarmsComplete walks.
inline constexpr Point StatusRunning{.kind = Kind::Flag,
                                     .address = 101,
                                     .block = &blocks::Status,
                                     .name = "Proces is running",
                                     .resourceText = "status skid: process is running"};
// A status flag without events, like F100 and F101.
inline constexpr Point StatusManual{.kind = Kind::Flag,
                                    .address = 102,
                                    .block = &blocks::Status,
                                    .name = "Dosing pumps runs manual",
                                    .resourceText = "status skid: dosing pumps runs manual"};
// A status flag; RinseSwitch F614 and the rinse valve F687 are separate rows.
inline constexpr Point StatusRinse{.kind = Kind::Flag,
                                   .address = 103,
                                   .block = &blocks::Status,
                                   .name = "Rinse water",
                                   .resourceText = "status skid: rinse water"};
// Last plain status flag before the alarm light.
inline constexpr Point StatusDosingOff{.kind = Kind::Flag,
                                       .address = 104,
                                       .block = &blocks::Status,
                                       .name = "Dosing pumps OFF",
                                       .resourceText = "status skid: dosing pumps OFF"};
// F105 lies just below the alarm run, so it needs no event texts or history words; eventRaised
// stays -1.
inline constexpr Point AlarmLight{.kind = Kind::Flag,
                                  .address = 105,
                                  .block = &blocks::Status,
                                  .name = "ALARM",
                                  .resourceText = "red signal light alarm"};
// First flag AlarmsComplete walks. Its event entries 3 and 19 only have to be 0 or more, and its
// history words must be non-empty.
inline constexpr Point AlarmLeak{.kind = Kind::Flag,
                                 .address = 106,
                                 .block = &blocks::Status,
                                 .name = "Liquid leak",
                                 .eventRaised = 3,
                                 .eventCleared = 19,
                                 .historyText = "liquid leak",
                                 .resourceText = "alarm liquid leak"};
// An alarm row: caption, the two event entries and history words are all required.
inline constexpr Point AlarmReactionLow{.kind = Kind::Flag,
                                        .address = 107,
                                        .block = &blocks::Status,
                                        .name = "LL reaction tank",
                                        .eventRaised = 10,
                                        .eventCleared = 26,
                                        .historyText = "low level reaction tank",
                                        .resourceText = "alarm low water level in reactiontank"};
// An alarm row. F623, the water tank's low level switch, is a separate flag row.
inline constexpr Point AlarmWaterTankLow{.kind = Kind::Flag,
                                         .address = 108,
                                         .block = &blocks::Status,
                                         .name = "LL water tank",
                                         .eventRaised = 11,
                                         .eventCleared = 27,
                                         .historyText = "low level water tank",
                                         .resourceText = "alarm low water level in watertank"};
// Alarm with the same required fields; its level switch is F627.
inline constexpr Point AlarmFaBufferLow{.kind = Kind::Flag,
                                        .address = 109,
                                        .block = &blocks::Status,
                                        .name = "LL FA buffer tank",
                                        .eventRaised = 12,
                                        .eventCleared = 28,
                                        .historyText = "low level FA buffer tank",
                                        .resourceText = "alarm low FA level in buffertank"};
// Alarm with the same required fields; its level switch is F625.
inline constexpr Point AlarmH2o2BufferLow{.kind = Kind::Flag,
                                          .address = 110,
                                          .block = &blocks::Status,
                                          .name = "LL H2O2 buffer tank",
                                          .eventRaised = 13,
                                          .eventCleared = 29,
                                          .historyText = "low level H2O2 buffer tank",
                                          .resourceText = "alarm low H2O2 level in buffertank"};
// Alarm; its threshold in raw register numbers is the setting R207.
inline constexpr Point AlarmLowPressure{
    .kind = Kind::Flag,
    .address = 111,
    .block = &blocks::Status,
    .name = "LP water supply system",
    .eventRaised = 9,
    .eventCleared = 25,
    .historyText = "low water pressure",
    .resourceText = "alarm low water pressure in water supply system"};
// Event entries 1 and 17. The card 1 switch F617 is a separate row with a panel, not this alarm.
inline constexpr Point AlarmEmergencyStop{.kind = Kind::Flag,
                                          .address = 112,
                                          .block = &blocks::Status,
                                          .name = "Emergency stop",
                                          .eventRaised = 1,
                                          .eventCleared = 17,
                                          .historyText = "emergency stop",
                                          .resourceText = "alarm emergency stop"};
// Alarm row; the card 3 input F633 is a separate flag.
inline constexpr Point AlarmBreakers{.kind = Kind::Flag,
                                     .address = 113,
                                     .block = &blocks::Status,
                                     .name = "Circuit breakers",
                                     .eventRaised = 2,
                                     .eventCleared = 18,
                                     .historyText = "circuit breakers",
                                     .resourceText = "alarm collect failure circuit breakers"};
// Alarm row; the setting R204 holds the threshold value.
inline constexpr Point AlarmTempHigh{
    .kind = Kind::Flag,
    .address = 114,
    .block = &blocks::Status,
    .name = "Temperatyre reaction tank to high",
    .eventRaised = 7,
    .eventCleared = 23,
    .historyText = "reaction tank too hot",
    .resourceText = "alarm water temperature reactiontank to high"};
// Alarm row; the setting R206 holds the threshold value.
inline constexpr Point AlarmTempLow{.kind = Kind::Flag,
                                    .address = 115,
                                    .block = &blocks::Status,
                                    .name = "Temperatyre reaction tank to low",
                                    .eventRaised = 8,
                                    .eventCleared = 24,
                                    .historyText = "reaction tank too cold",
                                    .resourceText = "alarm water temperature reactiontank to low"};
// Alarm row for the H2O2 storage temperature.
inline constexpr Point AlarmH2o2TempRise{
    .kind = Kind::Flag,
    .address = 116,
    .block = &blocks::Status,
    .name = "H2O2 temp. storage tank rise to fast",
    .eventRaised = 5,
    .eventCleared = 21,
    .historyText = "H2O2 storage warming fast",
    .resourceText = "alarm H2O2 temperature in storagetank rise to fast"};
// Alarm row for the FA storage temperature.
inline constexpr Point AlarmFaTempRise{
    .kind = Kind::Flag,
    .address = 117,
    .block = &blocks::Status,
    .name = "FA temp. storage tank rise to fast",
    .eventRaised = 6,
    .eventCleared = 22,
    .historyText = "FA storage warming fast",
    .resourceText = "alarm FA temperature in storagetank rise to fast"};
// Alarm row; the card 3 input F634 is a separate flag.
inline constexpr Point AlarmPowerFail{.kind = Kind::Flag,
                                      .address = 118,
                                      .block = &blocks::Status,
                                      .name = "Power fail, UPS backup active",
                                      .eventRaised = 4,
                                      .eventCleared = 20,
                                      .historyText = "power fail",
                                      .resourceText = "power fail, UPS backup active"};
// Alarm row; events 15 and 31.
inline constexpr Point AlarmLowBattery{.kind = Kind::Flag,
                                       .address = 119,
                                       .block = &blocks::Status,
                                       .name = "Low battery PLC",
                                       .eventRaised = 15,
                                       .eventCleared = 31,
                                       .historyText = "low battery",
                                       .resourceText = "low battery PLC"};
// Alarm row; events 33 and 34. AlarmsComplete checks only that each entry is 0 or more, not how
// the two relate.
inline constexpr Point AlarmNoSewageFlow{.kind = Kind::Flag,
                                         .address = 120,
                                         .block = &blocks::Status,
                                         .name = "No sewage flow",
                                         .eventRaised = 33,
                                         .eventCleared = 34,
                                         .historyText = "no sewage flow",
                                         .resourceText = "No sewage flow"};
// Last flag of the alarm run; AlarmsComplete stops at this address, so an alarm added after it
// would go unchecked unless the loop bound moves.
inline constexpr Point AlarmReactionHigh{.kind = Kind::Flag,
                                         .address = 121,
                                         .block = &blocks::Status,
                                         .name = "To high level in reaction tank",
                                         .eventRaised = 35,
                                         .eventCleared = 36,
                                         .historyText = "reaction tank level too high",
                                         .resourceText = "alarm to high level in reaction tank"};

// ---- Flags: simulation mode and the switches of card 1 (outputs O80..O87) ----------------

inline constexpr Point Simulation{
    .kind = Kind::Flag, .address = 600, .block = &blocks::SimulationMode, .name = "Simulatie"};
// The block is ControlSwitches, the poll tick's F610..F614, even though the window writes it
// through Card1. With output 80, its panel hint reads "O80 - F610".
inline constexpr Point ProcessSwitch{.kind = Kind::Flag,
                                     .address = 610,
                                     .block = &blocks::ControlSwitches,
                                     .name = "Start/stop proces",
                                     .output = 80};
// The panel hint reads "O81 - F611".
inline constexpr Point TransferSwitch{.kind = Kind::Flag,
                                      .address = 611,
                                      .block = &blocks::ControlSwitches,
                                      .name = "Transfer P AAN-UIT",
                                      .output = 81};
// The panel hint reads "O82 - F612".
inline constexpr Point DosingManualSwitch{.kind = Kind::Flag,
                                          .address = 612,
                                          .block = &blocks::ControlSwitches,
                                          .name = "Dosing pomp manual",
                                          .output = 82};
// The separator "- " makes its hint read "O83- F613".
inline constexpr Point DosingAutoSwitch{.kind = Kind::Flag,
                                        .address = 613,
                                        .block = &blocks::ControlSwitches,
                                        .name = "Dosing pomp AUTO",
                                        .output = 83,
                                        .outputSeparator = "- "};
// Switching it on flushes the dosing lines for the rinse time R215.
inline constexpr Point RinseSwitch{.kind = Kind::Flag,
                                   .address = 614,
                                   .block = &blocks::ControlSwitches,
                                   .name = "Switch rinse water",
                                   .output = 84};
// Set by the alarm light and by the simulation window: resets the alarms whose cause went.
inline constexpr Point ResetAlarm{.kind = Kind::Flag,
                                  .address = 615,
                                  .block = &blocks::AlarmReset,
                                  .name = " RESET ALARM",
                                  .output = 85};
// The poll tick reads neither F616 nor F617, so their block is Card1 itself. PanelsComplete still
// requires a panel here, given by output 86.
inline constexpr Point ResetCounter{.kind = Kind::Flag,
                                    .address = 616,
                                    .block = &blocks::Card1,
                                    .name = "RESET COUNTER",
                                    .output = 86};
// Last flag of Card1 (F610..F617). Output 87 is needed because every Card1 flag must have a panel.
inline constexpr Point EmergencyStop{
    .kind = Kind::Flag, .address = 617, .block = &blocks::Card1, .name = "NOODSTOP", .output = 87};

// ---- Flags: level switches, "0" = tripped ------------------------------------------------

inline constexpr Point ReactionHigh{.kind = Kind::Flag,
                                    .address = 620,
                                    .block = &blocks::LevelSwitches,
                                    .name = "Reaction tank high level switch"};
// "0" means tripped, the opposite sense from the card 3 inputs.
inline constexpr Point ReactionLow{.kind = Kind::Flag,
                                   .address = 621,
                                   .block = &blocks::LevelSwitches,
                                   .name = "Reaction tank low level switch"};
// A level switch, read in the LevelSwitches block F620..F627.
inline constexpr Point WaterTankHigh{.kind = Kind::Flag,
                                     .address = 622,
                                     .block = &blocks::LevelSwitches,
                                     .name = "Water tank high level switch"};
// A level switch; "0" means tripped.
inline constexpr Point WaterTankLow{.kind = Kind::Flag,
                                    .address = 623,
                                    .block = &blocks::LevelSwitches,
                                    .name = "Water tank low level switch"};
// A level switch; "0" means tripped.
inline constexpr Point H2o2BufferHigh{.kind = Kind::Flag,
                                      .address = 624,
                                      .block = &blocks::LevelSwitches,
                                      .name = "H2O2 buffer tank high level switch"};
// A level switch; "0" means tripped.
inline constexpr Point H2o2BufferLow{.kind = Kind::Flag,
                                     .address = 625,
                                     .block = &blocks::LevelSwitches,
                                     .name = "H2O2 buffer tank low level switch"};
// A level switch; "0" means tripped.
inline constexpr Point FaBufferHigh{.kind = Kind::Flag,
                                    .address = 626,
                                    .block = &blocks::LevelSwitches,
                                    .name = "FA buffer tank high level switch"};
// Last of the LevelSwitches block.
inline constexpr Point FaBufferLow{.kind = Kind::Flag,
                                   .address = 627,
                                   .block = &blocks::LevelSwitches,
                                   .name = "FA buffer tank low level switch"};

// ---- Flags: inputs of card 3 (outputs O112..O118), "1" = the signal is on ----------------

inline constexpr Point LeakProbe{.kind = Kind::Flag,  // conductivity probe in the drip tray
                                 .address = 630,
                                 .block = &blocks::Card3,
                                 .name = "Conductivity",
                                 .output = 112};
// Output 113; panel hint "O113 - F631".
inline constexpr Point H2o2Meter{.kind = Kind::Flag,  // pulse of the H2O2 flow meter
                                 .address = 631,
                                 .block = &blocks::Card3,
                                 .name = "H2O2 counter",
                                 .output = 113};
// Output 114; panel hint "O114 - F632".
inline constexpr Point FaMeter{.kind = Kind::Flag,  // pulse of the FA flow meter
                               .address = 632,
                               .block = &blocks::Card3,
                               .name = "FA counter",
                               .output = 114};
// Output 115; its caption "Thermisch" is the panel's name as written.
inline constexpr Point Thermal{.kind = Kind::Flag,  // a motor breaker tripped
                               .address = 633,
                               .block = &blocks::Card3,
                               .name = "Thermisch",
                               .output = 115};
// Output 116; panel hint "O116 - F634".
inline constexpr Point PowerFail{.kind = Kind::Flag,  // mains lost, running on the UPS
                                 .address = 634,
                                 .block = &blocks::Card3,
                                 .name = "Power fail",
                                 .output = 116};
// Output 117; panel hint "O117 - F635".
inline constexpr Point WaterPressureLow{.kind = Kind::Flag,  // the water supply's switch
                                        .address = 635,
                                        .block = &blocks::Card3,
                                        .name = "Water druk",
                                        .output = 117};
// Last card 3 input with a panel. kCard3PanelCount counts F630..F636, all of which have outputs
// 112..118.
inline constexpr Point DoorsOpen{.kind = Kind::Flag,  // cabinet doors open
                                 .address = 636,
                                 .block = &blocks::Card3,
                                 .name = "Doors",
                                 .output = 118};
// The reaction tank's high-high level switch, "0" = tripped; no panel of its own.
inline constexpr Point ReactionHighHigh{.kind = Kind::Flag,
                                        .address = 637,
                                        .block = &blocks::Card3,
                                        .name = "Reaction tank high-high level switch"};

// ---- Flags: output images of the equipment, F670..F691 drive the outputs O48..O69 --------

inline constexpr Point Heater{
    .kind = Kind::Flag, .address = 670, .block = &blocks::Equipment, .name = "Heater"};
// An equipment flag in the Equipment block F670..F691; such rows carry only a name.
inline constexpr Point WaterPump{
    .kind = Kind::Flag, .address = 671, .block = &blocks::Equipment, .name = "Water pump"};
// An equipment flag.
inline constexpr Point H2o2TransferPump{
    .kind = Kind::Flag, .address = 672, .block = &blocks::Equipment, .name = "H2O2 transfer pump"};
// An equipment flag; the next listed one is F674.
inline constexpr Point FaTransferPump{
    .kind = Kind::Flag, .address = 673, .block = &blocks::Equipment, .name = "FA transfer pump"};
// Both dosing pumps run on the one output.
inline constexpr Point DosingPumps{
    .kind = Kind::Flag, .address = 674, .block = &blocks::Equipment, .name = "Dosing pumps"};
// F675..F683 have no rows. The Equipment block still reads them, and PointsIn would give nullptr
// there.
inline constexpr Point Agitator{
    .kind = Kind::Flag, .address = 684, .block = &blocks::Equipment, .name = "Agitator"};
// An equipment flag; F686 has no row.
inline constexpr Point Cooler{
    .kind = Kind::Flag, .address = 685, .block = &blocks::Equipment, .name = "Cooler"};
// An equipment flag; after Valve2 and Valve1 (F688, F689), the last two addresses of the block
// have no rows.
inline constexpr Point RinseValve{
    .kind = Kind::Flag, .address = 687, .block = &blocks::Equipment, .name = "Rinse water valve"};
// Water from the pump into the reaction tank.
inline constexpr Point Valve2{
    .kind = Kind::Flag, .address = 688, .block = &blocks::Equipment, .name = "Water supply valve"};
// Mains water into the water tank.
inline constexpr Point Valve1{
    .kind = Kind::Flag, .address = 689, .block = &blocks::Equipment, .name = "Water tank valve"};

}  // namespace points

// Every point, for look-ups by address.
inline constexpr const Point* kAllPoints[] = {
    &points::SkidNumber,
    &points::ReactionTemp,
    &points::H2o2Temp,
    &points::FaTemp,
    &points::WaterPressure,
    &points::H2o2Pressure,
    &points::FaPressure,
    &points::RedoxUntreated,
    &points::RedoxTreated,
    &points::SewageFlow,
    &points::SewageFlowRel,
    &points::H2o2Level,
    &points::FaLevel,
    &points::FaCounter,
    &points::H2o2Counter,
    &points::H2o2DosingSetpoint,
    &points::FaDosingSetpoint,
    &points::H2o2TransferSetpoint,
    &points::FaTransferSetpoint,
    &points::ConstantFa,
    &points::ConstantH2o2,
    &points::H2o2Transfer,
    &points::FaTransfer,
    &points::TempTooHigh,
    &points::TempSetpoint,
    &points::TempTooLow,
    &points::LowPressure,
    &points::HeaterHysteresis,
    &points::FaSensorRange,
    &points::H2o2SensorRange,
    &points::FullDosingAtStart,
    &points::DosingSpan,
    &points::FullDosingPerSpan,
    &points::SampleTime,
    &points::RinseTime,
    &points::HeaterDelay,
    &points::CoolerDelay,
    &points::FaTankHeight,
    &points::H2o2TankHeight,
    &points::CoolerHysteresis,
    &points::SewageRange,
    &points::SimReactionTemp,
    &points::SimH2o2Temp,
    &points::SimFaTemp,
    &points::SimWaterPressure,
    &points::SimH2o2Pressure,
    &points::SimFaPressure,
    &points::SimWaterTankLevel,
    &points::SimH2o2BufferLevel,
    &points::SimFaBufferLevel,
    &points::SimReactionLevel,
    &points::StatusOff,
    &points::StatusRunning,
    &points::StatusManual,
    &points::StatusRinse,
    &points::StatusDosingOff,
    &points::AlarmLight,
    &points::AlarmLeak,
    &points::AlarmReactionLow,
    &points::AlarmWaterTankLow,
    &points::AlarmFaBufferLow,
    &points::AlarmH2o2BufferLow,
    &points::AlarmLowPressure,
    &points::AlarmEmergencyStop,
    &points::AlarmBreakers,
    &points::AlarmTempHigh,
    &points::AlarmTempLow,
    &points::AlarmH2o2TempRise,
    &points::AlarmFaTempRise,
    &points::AlarmPowerFail,
    &points::AlarmLowBattery,
    &points::AlarmNoSewageFlow,
    &points::AlarmReactionHigh,
    &points::Simulation,
    &points::ProcessSwitch,
    &points::TransferSwitch,
    &points::DosingManualSwitch,
    &points::DosingAutoSwitch,
    &points::RinseSwitch,
    &points::ResetAlarm,
    &points::ResetCounter,
    &points::EmergencyStop,
    &points::ReactionHigh,
    &points::ReactionLow,
    &points::WaterTankHigh,
    &points::WaterTankLow,
    &points::H2o2BufferHigh,
    &points::H2o2BufferLow,
    &points::FaBufferHigh,
    &points::FaBufferLow,
    &points::LeakProbe,
    &points::H2o2Meter,
    &points::FaMeter,
    &points::Thermal,
    &points::PowerFail,
    &points::WaterPressureLow,
    &points::DoorsOpen,
    &points::ReactionHighHigh,
    &points::Heater,
    &points::WaterPump,
    &points::H2o2TransferPump,
    &points::FaTransferPump,
    &points::DosingPumps,
    &points::Agitator,
    &points::Cooler,
    &points::RinseValve,
    &points::Valve2,
    &points::Valve1,
};

// ---- Look-ups ----------------------------------------------------------------------------

constexpr int32_t MediaOf(Kind kind) {
    // The inverse of KindOf/PointsIn's media test: a register gives 'R', a flag gives 'F'.
    return kind == Kind::Register ? kRegisters : kFlags;
}

// Where the point at an address stands in kAllPoints; -1 where the skid keeps nothing the
// station knows of. The checks below work with these places, never comparing addresses of
// points: a build with the undefined-behaviour sanitizer cannot compare those at compile
// time.
constexpr int IndexOf(Kind kind, int32_t address) {
    // A linear scan returning the first match. NoAddressTwice guarantees at most one match per
    // kind and address, so the order of kAllPoints does not change the result.
    for (int i = 0; i < static_cast<int>(std::size(kAllPoints)); ++i)
        if (kAllPoints[i]->kind == kind && kAllPoints[i]->address == address) return i;
    // -1 covers both an unlisted address and a listed address of the other kind: F106 with
    // Kind::Register finds nothing.
    return -1;
}

// The point at an address; nullptr where the skid keeps nothing the station knows of.
constexpr const Point* Find(Kind kind, int32_t address) {
    const int i = IndexOf(kind, address);
    // Checks the index for -1 before indexing, so an unknown address gives nullptr rather than an
    // out-of-range element.
    return i < 0 ? nullptr : kAllPoints[i];
}
constexpr const Point* FindRegister(int32_t address) {
    // Register shorthand: FindRegister(600) gives SimReactionTemp, and FindRegister(606) gives
    // nullptr.
    return Find(Kind::Register, address);
}
constexpr const Point* FindFlag(int32_t address) {
    // Flag shorthand: FindFlag(600) gives Simulation, a different row from register R600.
    return Find(Kind::Flag, address);
}

// The points of a block in address order, one element per address (nullptr where none).
template <const Block& B>
consteval std::array<const Point*, B.count> PointsIn() {
    // out{} value-initialises every element to nullptr, so addresses without rows stay nullptr.
    std::array<const Point*, B.count> out{};
    // Any medium other than 'R' is treated as flags.
    const Kind kind = B.media == kRegisters ? Kind::Register : Kind::Flag;
    // Element i holds address first + i: for Settings, element 14 is R214, SampleTime.
    for (int i = 0; i < B.count; ++i) out[i] = Find(kind, B.first + i);
    return out;
}

// The 22 settings, element i being R200 + i.
inline constexpr auto kSettingPoints = PointsIn<blocks::Settings>();

// A point's simulation panel: caption and hover text come from its row.
constexpr bool HasPanel(const Point& p) {
    // Output 0 means no panel; only Card1 and SimCard3 flags may have one (PanelsComplete).
    return p.output > 0;
}

// ---- Checks --------------------------------------------------------------------------------

namespace check {

// The number of rows in kAllPoints, used as the bound for the pairwise and index checks.
inline constexpr int kCount = static_cast<int>(std::size(kAllPoints));

constexpr Kind KindOf(const Block& block) {
    // Kind::Register for 'R'; every other medium gives Kind::Flag.
    return block.media == kRegisters ? Kind::Register : Kind::Flag;
}

// Both the medium and the range are checked. A register row pointing at a flag block fails even
// when its address number fits, as R612 against Card1 would.
consteval bool EachLiesInItsBlock() {
    for (const Point* p : kAllPoints)
        if (p->block->media != MediaOf(p->kind) || !p->block->holds(p->address)) return false;
    // Reached only when every row fits its block.
    return true;
}

// Compares every pair once at compile time. Equal addresses of different kinds pass, such as R100
// and F100.
consteval bool NoAddressTwice() {
    for (int i = 0; i < kCount; ++i)
        for (int j = i + 1; j < kCount; ++j)
            if (kAllPoints[i]->kind == kAllPoints[j]->kind &&
                kAllPoints[i]->address == kAllPoints[j]->address)
                return false;
    // Reached only when no kind and address pair repeats.
    return true;
}

// Only 1, 10 and 100 pass; a divisor of 0 would also fail here.
consteval bool ScalesAreKnown() {
    // Checks each row in turn; the first divisor outside 1, 10 and 100 ends the check with false.
    for (const Point* p : kAllPoints)
        if (p->divisor != 1 && p->divisor != 10 && p->divisor != 100) return false;
    return true;
}

// A twin the simulation window writes is listed, names its value back and has its scale.
consteval bool TwinsAgree() {
    // Walks every row, including the value side and the twin side of each pair, so each pair is
    // checked from both ends.
    for (const Point* p : kAllPoints) {
        // A twin of 0 means the row has no twin.
        if (p->twin == 0) continue;
        // Only registers may have twins; a flag with a twin fails.
        if (p->kind != Kind::Register) return false;
        // Looks up the twin as a register, whatever the address number.
        const int t = IndexOf(Kind::Register, p->twin);
        if (t < 0) {
            // A missing twin is allowed only outside both blocks: R606 passes, but an unlisted
            // R604 or R118 would fail.
            if (blocks::SimValues.holds(p->twin) || blocks::Values.holds(p->twin)) return false;
            // A missing twin outside both blocks is accepted, and the walk moves on to the next
            // row.
            continue;
        }
        // From here on the twin has a row of its own.
        const Point& twin = *kAllPoints[t];
        // The pair must name each other and share a scale: R100 names 600 and R600 names 100, both
        // with divisor 10.
        if (twin.twin != p->address || twin.divisor != p->divisor) return false;
        // Exactly one side must be in SimValues. R100 with R600 passes; two R10x rows twinned to
        // each other would fail.
        if (blocks::SimValues.holds(p->address) == blocks::SimValues.holds(twin.address))
            return false;
    }
    // Reached only when every twin pair agrees.
    return true;
}

// Every setting has its range, its form value within it and a workshop value the page
// accepts; R214's workshop value is a time of day (its range is in minutes).
consteval bool SettingsComplete() {
    // Walks the settings by address rather than by row, so a gap in R200..R221 is caught too.
    for (int32_t a = blocks::Settings.first; a <= blocks::Settings.last(); ++a) {
        const int i = IndexOf(Kind::Register, a);
        // An address in the settings block without a row fails the check.
        if (i < 0) return false;
        // From here on, the row for this setting address is checked field by field.
        const Point& p = *kAllPoints[i];
        // Checks the first character, so a name or unit of "" fails.
        if (p.minimum > p.maximum || *p.name == '\0' || *p.unit == '\0') return false;
        // The form value must lie inside minimum..maximum, both ends included.
        if (p.formValue < p.minimum || p.formValue > p.maximum) return false;
        // Identified by address, so R214 gets its own workshop value rule.
        if (p.address == points::SampleTime.address) {
            const int32_t v = p.factoryDefault;
            // Reads the value as hours * 100 + minutes: 15 gives 0 h 15 min and passes; 2360 fails
            // on 60 minutes; 2400 fails on 24 hours.
            if (v < 0 || v / 100 >= 24 || v % 100 >= 60) return false;
        } else if (p.factoryDefault < p.minimum || p.factoryDefault > p.maximum) {
            // Every other setting needs its workshop value inside minimum..maximum.
            return false;
        }
    }
    // Reached only when all 22 settings pass.
    return true;
}

// Every alarm F106..F121 has its indicator caption, its two event texts and its history
// words.
consteval bool AlarmsComplete() {
    // Walks F106..F121 by address, so an alarm flag missing from kAllPoints fails the check
    // instead of going unseen.
    for (int32_t a = points::AlarmLeak.address; a <= points::AlarmReactionHigh.address; ++a) {
        const int i = IndexOf(Kind::Flag, a);
        // Every address in the run needs a row.
        if (i < 0) return false;
        // From here on, the row for this alarm address is checked field by field.
        const Point& p = *kAllPoints[i];
        // Event entry 0 counts as present; only negative values fail.
        if (*p.name == '\0' || p.eventRaised < 0 || p.eventCleared < 0 || *p.historyText == '\0')
            return false;
    }
    // Reached only when every alarm in the run is complete.
    return true;
}

// Every register the simulation window writes has a slider: a name and a range.
consteval bool SlidersComplete(const Block& block) {
    // Walks every address of the block, whose kind comes from its medium through KindOf.
    for (int32_t a = block.first; a <= block.last(); ++a) {
        const int i = IndexOf(KindOf(block), a);
        // Every address of the block needs a row.
        if (i < 0) return false;
        // From here on, the slider row for this address is checked.
        const Point& p = *kAllPoints[i];
        // An empty range such as the default 0..0 fails, since a slider needs at least two
        // positions.
        if (*p.name == '\0' || p.maximum <= p.minimum) return false;
    }
    // Reached only when every address of the block has a slider.
    return true;
}

// Card 1 has a panel for every flag; card 3 for all but the last (F637), which travels
// along unused; no other point has one.
consteval bool PanelsComplete() {
    // Every flag F610..F617 needs a row with output above 0.
    for (int32_t a = blocks::Card1.first; a <= blocks::Card1.last(); ++a) {
        const int i = IndexOf(Kind::Flag, a);
        // A missing row or a zero output ends the check with false.
        if (i < 0 || !HasPanel(*kAllPoints[i])) return false;
    }
    // Walks the whole of SimCard3, F630..F637.
    for (int32_t a = blocks::SimCard3.first; a <= blocks::SimCard3.last(); ++a) {
        // Looks up the row, if any, for this card 3 address.
        const int i = IndexOf(Kind::Flag, a);
        // A missing row counts as no panel.
        const bool panel = i >= 0 && HasPanel(*kAllPoints[i]);
        // A panel is required exactly below the last address: F630..F636 must have one and F637
        // must not.
        if (panel != (a < blocks::SimCard3.last())) return false;
    }
    // Any row with a panel outside those two blocks, or any register with an output, fails the
    // check.
    for (const Point* p : kAllPoints)
        if (HasPanel(*p) && (p->kind != Kind::Flag || !(blocks::Card1.holds(p->address) ||
                                                        blocks::SimCard3.holds(p->address))))
            return false;
    // Reached only when the panels match the card layout.
    return true;
}

}  // namespace check

// The checks run wherever this header is compiled; a failing one stops the build with the message
// beside it.
static_assert(check::EachLiesInItsBlock(), "a point lies outside the block that carries it");
// Fails the build when a kind and address pair appears twice.
static_assert(check::NoAddressTwice(), "an address is listed twice");
// Fails the build on a divisor outside 1, 10 and 100.
static_assert(check::ScalesAreKnown(), "a divisor other than 1, 10 or 100");
// Fails the build when a value and its twin do not match.
static_assert(check::TwinsAgree(), "a value and its simulation twin disagree");
// Fails the build when a setting lacks its range, texts or valid values.
static_assert(check::SettingsComplete(), "a setting without its facts");
// Fails the build when an alarm in F106..F121 lacks its texts.
static_assert(check::AlarmsComplete(), "an alarm without its texts");
// Checks the six twin registers R600..R605 that the window writes.
static_assert(check::SlidersComplete(blocks::SimValues), "a simulated value without slider");
// Checks R620..R623, including R623, which only the simulation window uses.
static_assert(check::SlidersComplete(blocks::SimLevels), "a simulated level without slider");
// Fails the build when the panels do not match Card1 and SimCard3.
static_assert(check::PanelsComplete(), "a card input without its panel");

}  // namespace skid
