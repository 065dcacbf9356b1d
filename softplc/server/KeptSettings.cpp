#include "softplc/server/KeptSettings.h"

#include "modbus/Bytes.h"
#include "modbus/ModbusMap.h"

namespace softplc::server {

bool KeptSettings::keep(std::unique_ptr<StateWriter> writer, std::string* error) {
    writer_ = std::move(writer);
    if (writer_ && !writer_->start(error)) {
        writer_.reset();
        return false;
    }
    return true;
}

bool KeptSettings::writesSettings(const uint8_t* pdu, size_t size) const {
    if (!pdu || size < 5) return false;
    uint32_t count = 0;
    if (pdu[0] == modbus::kWriteSingleRegister) {
        count = 1;
    } else if (pdu[0] == modbus::kWriteMultipleRegisters) {
        count = modbus::Get16(pdu + 3);
    } else {
        return false;
    }
    const uint32_t address = modbus::Get16(pdu + 1);
    // Each register is two holding registers.
    const uint32_t first = map_.registerBase + 2u * kSettingsFirst;
    const uint32_t end = first + 2u * kSettingsCount;
    return address < end && first < address + count;
}

KeptSettings::Hold KeptSettings::afterRequest(const RetentiveSettings& before, const uint8_t* pdu,
                                              size_t size, Clock::time_point now) {
    if (!writer_) return {};
    const RetentiveSettings after = current();
    if (after != before) {
        if (writer_->refusing(now)) {
            // The disk is failing: the change is not made, and the master hears so at once.
            LoadRetentive(memory_, before);
            return {0, true};
        }
        // Waited for unless already on disk. One that failed meanwhile is answered as
        // failed once the loop has taken the failure.
        const uint64_t gen = writer_->submit(after);
        return {gen > writer_->progress().saved ? gen : 0, false};
    }
    if (writesSettings(pdu, size)) return {writer_->unsettled(), false};
    return {};
}

void KeptSettings::afterScan() {
    if (writer_) writer_->submit(current());
}

StateWriter::Progress KeptSettings::takeProgress() {
    if (!writer_) return {};
    writer_->takeNotice();
    RetentiveSettings onDisk;
    if (writer_->takeFailure(&onDisk)) LoadRetentive(memory_, onDisk);
    return writer_->progress();
}

bool KeptSettings::finish() {
    if (!writer_) return true;
    // A failure not yet taken puts back the settings it could not keep; what is left in
    // memory then is what the last attempt writes.
    RetentiveSettings onDisk;
    if (writer_->takeFailure(&onDisk)) LoadRetentive(memory_, onDisk);
    writer_->submit(current());
    return writer_->finish();
}

}  // namespace softplc::server
