// The skid's retained settings (R200..R221) between the PLC's memory and the state file.
// It decides, for each request the server carried out, whether the reply waits for the
// disk (only requests that touch the settings ever do), whether the request is refused
// at once (it changed the settings while the disk is failing: the change is undone), and
// it puts the settings in memory back to what the file holds when a save failed, so a
// setting the server answered as not kept is kept nowhere.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "softplc/PlcMemory.h"
#include "softplc/SkidRetentive.h"
#include "softplc/server/ModbusReply.h"
#include "softplc/server/StateWriter.h"

namespace softplc::server {

class KeptSettings {
  public:
    using Clock = std::chrono::steady_clock;

    KeptSettings(PlcMemory& memory, const ServerMap& map) : memory_(memory), map_(map) {}

    // From now on the settings are kept through writer, which is started here. False
    // with *error when it cannot start. Without a writer nothing is kept or waited for.
    bool keep(std::unique_ptr<StateWriter> writer, std::string* error);
    // Readable when the writer has news for takeProgress; -1 when nothing is kept.
    int notifyFd() const { return writer_ ? writer_->notifyFd() : -1; }

    // The settings as they stand: taken before a request is carried out.
    RetentiveSettings current() const { return SaveRetentive(memory_); }

    struct Hold {
        uint64_t waitFor = 0;  // the save generation the reply waits for; 0: it goes out now
        bool refused = false;  // the change cannot be kept and was undone: answer exception 4
    };
    // After a request (its PDU, function code onwards) was carried out on the memory;
    // before: current() taken just before it. A request that changed the settings waits
    // for their save, or is refused and undone while the writer refuses changes. A
    // register write into the settings that changed nothing waits for settings still on
    // their way to disk, since it acknowledges them too. Anything else goes out at once.
    Hold afterRequest(const RetentiveSettings& before, const uint8_t* pdu, size_t size,
                      Clock::time_point now);
    // After a scan of the PLC program: settings it changed are handed to the writer.
    void afterScan();
    // On the writer's notice: after a failed save the settings in memory are put back to
    // what the file holds. The progress that the held replies are released by.
    StateWriter::Progress takeProgress();
    // At stop: the last settings go to disk. False when they could not be kept.
    bool finish();

  private:
    // True when the request writes holding registers of R200..R221.
    bool writesSettings(const uint8_t* pdu, size_t size) const;

    PlcMemory& memory_;
    ServerMap map_;
    std::unique_ptr<StateWriter> writer_;
};

}  // namespace softplc::server
