// The skid's plant as the PLC's sensors see it: tanks, liquids, heat, the mains water
// and the sewer. It knows nothing about the PLC's memory; the PLC program drives it with
// SkidDrive and reads its sensors. Everything moves with the time passed to step(), and
// its noise comes from a seeded generator, so a run can be repeated exactly.
#pragma once

#include <cstdint>

namespace softplc {

// Deterministic noise source (splitmix64): same seed, same sequence on every machine.
class SkidRandom {
  public:
    explicit SkidRandom(uint64_t seed = 0) : state_(seed) {}
    uint64_t next();
    double uniform();  // [0, 1)
    double gauss();    // close to a standard normal distribution
  private:
    uint64_t state_;
};

// Noise that wanders slowly around 0 (an Ornstein-Uhlenbeck process): typical size
// sigma, forgetting its past over tau seconds. Its statistics do not depend on the step.
struct Wander {
    double value = 0;
    void step(SkidRandom& random, double dtS, double tauS, double sigma);
};

// How the plant is found at a cold start.
enum class SkidStart {
    InService,  // tanks at their working levels, reaction tank at its setpoint
    Empty,      // commissioning: water, buffer and reaction tanks empty and cold
};

// What the PLC's outputs do to the plant until the next scan.
struct SkidDrive {
    bool heater = false;
    bool cooler = false;
    bool agitator = false;
    bool waterPump = false;
    bool valve1 = false;      // mains water into the water tank
    bool valve2 = false;      // water pump into the reaction tank
    bool rinseValve = false;  // water pump through the dosing lines into the reaction tank
    bool outlet = false;      // reaction tank drains its product into the sewage line
    double h2o2Transfer = 0;  // pump speed 0..1, 0 while it stands
    double faTransfer = 0;
    double h2o2Dosing = 0;
    double faDosing = 0;
};

class SkidModel {
  public:
    // Physical sizes of the skid.
    static constexpr double kWaterTankL = 400;
    static constexpr double kBufferTankL = 25;
    static constexpr double kReactionTankL = 200;
    static constexpr double kStorageTankM = 4.0;     // height of a storage tank
    static constexpr double kStorageLPerM = 1000;    // litres per metre of height
    static constexpr double kStorageSensorM = 4.0;   // span of the level sensors fitted
    static constexpr double kTransferPumpLph = 120;  // at full speed
    static constexpr double kDosingPumpLph = 20;     // at full speed
    static constexpr double kWaterPumpLph = 600;
    static constexpr double kRinseLph = 400;
    static constexpr double kValve1LphAt3Bar = 1500;
    static constexpr double kOutletLphFull = 60;  // reaction tank outlet, tank full
    static constexpr double kHeaterW = 6000;
    static constexpr double kCoolerW = 4000;
    // Without a clock to follow, a cold start begins at 10:00.
    static constexpr double kStartClockS = 10 * 3600;

    void reset(uint64_t seed, SkidStart start, double setpointC);
    // Moves the plant on by dtS seconds. With holdSimulated the tanks and temperatures
    // that the simulation window stands in for are held as they are, while the sewer,
    // the storage tanks and the dosing go on.
    void step(double dtS, const SkidDrive& drive, bool holdSimulated);

    // Sensors (true value plus a little sensor noise where a real sensor has it).
    double reactionTempC() const { return reactionTempC_ + tempNoise_[0].value; }
    double h2o2TempC() const { return h2o2TempC_ + tempNoise_[1].value; }
    double faTempC() const { return faTempC_ + tempNoise_[2].value; }
    double mainsBar() const;
    double h2o2HeadBar() const;  // gas pressure over the liquid in the storage tank
    double faHeadBar() const;
    double waterTankPct() const { return 100 * waterTankL_ / kWaterTankL; }
    double h2o2BufferPct() const { return 100 * h2o2BufferL_ / kBufferTankL; }
    double faBufferPct() const { return 100 * faBufferL_ / kBufferTankL; }
    double reactionPct() const { return 100 * reactionL_ / kReactionTankL; }
    // Signal of a storage tank's level sensor, 0..1 of its span.
    double h2o2StorageSignal() const;
    double faStorageSignal() const;
    double sewageFlowM3h() const;
    double redoxUntreatedMv() const;
    double redoxTreatedMv() const { return redoxTreatedMv_ + redoxFastNoise_.value; }
    // Everything the dosing pumps have actually delivered since the cold start.
    double h2o2DosedMl() const { return h2o2DosedMl_; }
    double faDosedMl() const { return faDosedMl_; }

    double ambientC() const;
    double clockS() const { return clockS_; }  // time of day of the skid's own day
    // Puts the skid's day on a clock (seconds since 1970, local wall time) when it is more
    // than a second away from it; between two calls the day runs on with step().
    void followClock(double clockSeconds);

  private:
    void stepOnce(double dtS, const SkidDrive& drive, bool holdSimulated);
    double sewageLoad() const;  // daily pattern, fraction of the sewer's design flow

    SkidRandom random_;
    double clockS_ = kStartClockS;
    double waterTankL_ = 0, h2o2BufferL_ = 0, faBufferL_ = 0, reactionL_ = 0;
    double h2o2StorageL_ = 0, faStorageL_ = 0;
    bool h2o2Delivery_ = false, faDelivery_ = false;
    double reactionTempC_ = 0, h2o2TempC_ = 0, faTempC_ = 0;
    double oxidantLph_ = 0;  // chemicals reaching the sewage, after the tank's delay
    double redoxTreatedMv_ = 0;
    double h2o2DosedMl_ = 0, faDosedMl_ = 0;
    Wander flowSlow_, flowFast_, redoxSlow_, redoxFastNoise_, redoxRawNoise_, mainsNoise_;
    Wander tempNoise_[3], headNoise_[2];
};

}  // namespace softplc
