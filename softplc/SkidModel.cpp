#include "softplc/SkidModel.h"

#include <algorithm>
#include <cmath>

namespace softplc {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDayS = 24 * 3600;
constexpr double kWaterJPerLK = 4186;
constexpr double kMainsWaterC = 12;           // water from the mains, all year
constexpr double kReactionLossWPerK = 25;     // reaction tank to the room
constexpr double kReactionHeatWPerLph = 100;  // FA and H2O2 react exothermically
constexpr double kSewerDesignM3h = 900;       // sewer flow at a load of 1
constexpr double kDeliveryLph = 3000;         // tanker unloading into a storage tank

// Dry-weather flow of a town's sewer through the day, fraction of the design flow at
// each full hour (the last entry closes the day).
constexpr double kDailyLoad[25] = {0.30, 0.25, 0.21, 0.19, 0.18, 0.22, 0.35, 0.55, 0.65,
                                   0.63, 0.58, 0.55, 0.55, 0.52, 0.48, 0.46, 0.47, 0.52,
                                   0.58, 0.62, 0.60, 0.52, 0.44, 0.36, 0.30};

double Lag(double value, double target, double dtS, double tauS) {
    return value + (target - value) * (1 - std::exp(-dtS / tauS));
}

}  // namespace

uint64_t SkidRandom::next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SkidRandom::uniform() {
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double SkidRandom::gauss() {
    // Sum of four uniforms, scaled to unit variance: smooth enough for sensor noise and
    // free of the tails a plant never shows.
    const double sum = uniform() + uniform() + uniform() + uniform();
    return (sum - 2.0) * std::sqrt(3.0);
}

void Wander::step(SkidRandom& random, double dtS, double tauS, double sigma) {
    const double keep = std::exp(-dtS / tauS);
    value = value * keep + sigma * std::sqrt(1 - keep * keep) * random.gauss();
}

void SkidModel::reset(uint64_t seed, SkidStart start, double setpointC) {
    *this = SkidModel();
    random_ = SkidRandom(seed);
    clockS_ = kStartClockS;
    h2o2TempC_ = ambientC() + 1.0;
    faTempC_ = ambientC() + 0.5;
    h2o2StorageL_ = 0.68 * kStorageTankM * kStorageLPerM;
    faStorageL_ = 0.61 * kStorageTankM * kStorageLPerM;
    if (start == SkidStart::InService) {
        waterTankL_ = 0.78 * kWaterTankL;
        h2o2BufferL_ = 0.74 * kBufferTankL;
        faBufferL_ = 0.70 * kBufferTankL;
        reactionL_ = 0.55 * kReactionTankL;
        reactionTempC_ = setpointC - 0.3;
        // The dosing has been running: the sewage downstream already shows its effect.
        oxidantLph_ = 12;
    } else {
        reactionTempC_ = kMainsWaterC;
    }
    redoxTreatedMv_ = redoxUntreatedMv();
    if (start == SkidStart::InService) {
        const double c = oxidantLph_ / std::max(sewageFlowM3h(), 1.0);
        redoxTreatedMv_ += 700 * c / (c + 0.03);
    }
}

void SkidModel::followClock(double clockSeconds) {
    const double timeOfDay = std::fmod(std::fmod(clockSeconds, kDayS) + kDayS, kDayS);
    if (std::fabs(timeOfDay - clockS_) > 1.0) clockS_ = timeOfDay;
}

void SkidModel::step(double dtS, const SkidDrive& drive, bool holdSimulated) {
    if (!(dtS > 0)) return;
    // Sub-steps of at most a second keep the tanks and the heat balance stable even when
    // a host hands over a long interval at once.
    while (dtS > 0) {
        const double dt = std::min(dtS, 1.0);
        stepOnce(dt, drive, holdSimulated);
        dtS -= dt;
    }
}

void SkidModel::stepOnce(double dt, const SkidDrive& drive, bool hold) {
    clockS_ = std::fmod(clockS_ + dt, kDayS);
    const double hours = dt / 3600;

    flowSlow_.step(random_, dt, 1800, 1.0);
    flowFast_.step(random_, dt, 20, 1.0);
    redoxSlow_.step(random_, dt, 900, 1.0);
    redoxRawNoise_.step(random_, dt, 5, 3.0);
    redoxFastNoise_.step(random_, dt, 5, 4.0);
    mainsNoise_.step(random_, dt, 30, 0.05);
    for (Wander& n : tempNoise_) n.step(random_, dt, 8, 0.04);
    for (Wander& n : headNoise_) n.step(random_, dt, 60, 0.01);

    // Storage tanks: the transfer pumps draw from them; a tanker refills a tank that runs
    // low. The pumps only deliver what the tank still holds.
    const double h2o2Transfer =
        std::min(drive.h2o2Transfer * kTransferPumpLph * hours, h2o2StorageL_);
    const double faTransfer = std::min(drive.faTransfer * kTransferPumpLph * hours, faStorageL_);
    const double storageFullL = kStorageTankM * kStorageLPerM;
    h2o2StorageL_ -= h2o2Transfer;
    faStorageL_ -= faTransfer;
    if (h2o2StorageL_ < 0.12 * storageFullL) h2o2Delivery_ = true;
    if (faStorageL_ < 0.12 * storageFullL) faDelivery_ = true;
    if (h2o2Delivery_) h2o2StorageL_ += kDeliveryLph * hours;
    if (faDelivery_) faStorageL_ += kDeliveryLph * hours;
    if (h2o2StorageL_ >= 0.9 * storageFullL) h2o2Delivery_ = false;
    if (faStorageL_ >= 0.9 * storageFullL) faDelivery_ = false;

    // Storage tanks stand outdoors in the shade and follow the air slowly.
    h2o2TempC_ = Lag(h2o2TempC_, ambientC() + 1.0, dt, 4 * 3600);
    faTempC_ = Lag(faTempC_, ambientC() + 0.5, dt, 4 * 3600);

    // Dosing pumps draw from the buffer tanks; a dry buffer tank delivers nothing.
    const double h2o2Dosed =
        hold ? drive.h2o2Dosing * kDosingPumpLph * hours
             : std::min(drive.h2o2Dosing * kDosingPumpLph * hours, h2o2BufferL_);
    const double faDosed = hold ? drive.faDosing * kDosingPumpLph * hours
                                : std::min(drive.faDosing * kDosingPumpLph * hours, faBufferL_);
    h2o2DosedMl_ += h2o2Dosed * 1000;
    faDosedMl_ += faDosed * 1000;

    // The chemicals react in the tank and reach the sewage with its delay.
    const double dosedLph = (h2o2Dosed + faDosed) / hours;
    oxidantLph_ = Lag(oxidantLph_, drive.outlet ? dosedLph : 0, dt, 600);
    const double c = oxidantLph_ / std::max(sewageFlowM3h(), 1.0);  // L per m3 of sewage
    redoxTreatedMv_ = Lag(redoxTreatedMv_, redoxUntreatedMv() + 700 * c / (c + 0.03), dt, 90);

    if (hold) return;  // tanks and temperatures come from the simulation window

    h2o2BufferL_ = std::clamp(h2o2BufferL_ + h2o2Transfer - h2o2Dosed, 0.0, kBufferTankL);
    faBufferL_ = std::clamp(faBufferL_ + faTransfer - faDosed, 0.0, kBufferTankL);

    // Water tank: filled from the mains through valve 1, emptied by the water pump.
    const double mains = std::max(mainsBar(), 0.0);
    double waterIn = drive.valve1 ? kValve1LphAt3Bar * std::sqrt(mains / 3.0) * hours : 0;
    double pumped = 0;
    if (drive.waterPump) {
        pumped = ((drive.valve2 ? kWaterPumpLph : 0) + (drive.rinseValve ? kRinseLph : 0)) * hours;
        pumped = std::min(pumped, waterTankL_ + waterIn);
    }
    waterTankL_ = std::clamp(waterTankL_ + waterIn - pumped, 0.0, kWaterTankL);

    // Reaction tank: water and chemicals in, product out to the sewage line.
    const double outflow =
        drive.outlet ? std::min(kOutletLphFull * reactionL_ / kReactionTankL * hours, reactionL_)
                     : 0;
    const double inflow = pumped + h2o2Dosed + faDosed;
    const double before = std::max(reactionL_, 1.0);
    const double after = std::clamp(reactionL_ + inflow - outflow, 0.0, kReactionTankL);
    // Heat: the incoming water mixes in at its own temperature; heater, cooler, the
    // reaction and the losses to the room change the tank's heat.
    double temp = (reactionTempC_ * (before - outflow) + kMainsWaterC * pumped +
                   ambientC() * (h2o2Dosed + faDosed)) /
                  std::max(before - outflow + inflow, 1.0);
    const double watts = (drive.heater ? kHeaterW : 0) - (drive.cooler ? kCoolerW : 0) +
                         kReactionHeatWPerLph * dosedLph -
                         kReactionLossWPerK * (reactionTempC_ - ambientC());
    temp += watts * dt / (std::max(after, 5.0) * kWaterJPerLK);
    reactionTempC_ = std::clamp(temp, -10.0, 110.0);
    reactionL_ = after;
}

double SkidModel::ambientC() const {
    // Coolest at three in the morning, warmest at three in the afternoon.
    return 16 + 4 * std::sin(2 * kPi * (clockS_ / 3600 - 9) / 24);
}

double SkidModel::sewageLoad() const {
    const double h = clockS_ / 3600;
    const int i = std::clamp(static_cast<int>(h), 0, 23);
    return kDailyLoad[i] + (kDailyLoad[i + 1] - kDailyLoad[i]) * (h - i);
}

double SkidModel::sewageFlowM3h() const {
    const double flow =
        kSewerDesignM3h * sewageLoad() * (1 + 0.10 * flowSlow_.value + 0.03 * flowFast_.value);
    return std::max(flow, 0.0);
}

double SkidModel::redoxUntreatedMv() const {
    // Fresh sewage turns more reducing as the load rises.
    return -60 - 80 * (sewageLoad() - 0.4) + 20 * redoxSlow_.value + redoxRawNoise_.value;
}

double SkidModel::mainsBar() const {
    // The mains sags when the town draws most water.
    return 3.3 - 0.4 * sewageLoad() + mainsNoise_.value;
}

double SkidModel::h2o2HeadBar() const {
    // H2O2 gives off a little oxygen, more when warm.
    return 0.30 + 0.02 * (h2o2TempC_ - 15) + headNoise_[0].value;
}

double SkidModel::faHeadBar() const {
    return 0.20 + 0.015 * (faTempC_ - 15) + headNoise_[1].value;
}

double SkidModel::h2o2StorageSignal() const {
    return std::clamp(h2o2StorageL_ / kStorageLPerM / kStorageSensorM, 0.0, 1.0);
}

double SkidModel::faStorageSignal() const {
    return std::clamp(faStorageL_ / kStorageLPerM / kStorageSensorM, 0.0, 1.0);
}

}  // namespace softplc
