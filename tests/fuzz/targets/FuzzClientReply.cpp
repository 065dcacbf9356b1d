// The station's check of a PLC's reply against arbitrary bytes: whatever comes back, the
// check accepts only a reply that answers the request exactly, and never reads past it.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plc/modbus/ModbusFrames.h"

using namespace plc::modbus;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const uint16_t address = static_cast<uint16_t>((data[1] << 8) | data[2]);
    const uint16_t quantity = static_cast<uint16_t>(1 + data[3] % 120);
    const uint16_t tid = data[4];
    const Transport transport = (data[0] & 0x80) ? Transport::Rtu : Transport::Tcp;
    Request request;
    size_t dataBytes = 0;
    switch (data[0] % 5) {
        case 0:
            request = ReadCoils(address, quantity);
            dataBytes = (quantity + 7u) / 8u;
            break;
        case 1:
            request = ReadHoldingRegisters(address, quantity);
            dataBytes = quantity * 2u;
            break;
        case 2:
            request = WriteSingleCoil(address, data[3] & 1);
            break;
        case 3: {
            const std::vector<char> flags(quantity, '1');
            request = WriteMultipleCoils(address, flags.data(), quantity);
            break;
        }
        default: {
            const std::vector<uint16_t> words(quantity, 0x1234);
            request = WriteMultipleRegisters(address, words.data(), quantity);
            break;
        }
    }
    // The reply in a buffer of its own size, so reading past it is caught.
    const std::vector<uint8_t> reply(data + 5, data + size);
    const ReplyCheck check = CheckReply(request, transport, tid, 1,
                                        reply.empty() ? nullptr : reply.data(), reply.size());
    if (check.result == LINK_OK) {
        if (check.closeLink || check.data.size() != dataBytes) std::abort();
    } else if (check.result >= LINK_ERR_MB_ILLEGAL_FUNCTION &&
               check.result <= LINK_ERR_MB_EXCEPTION) {
        if (check.closeLink) std::abort();
    } else if (!check.closeLink || check.result != LINK_ERR_BAD_REPLY) {
        std::abort();
    }
    return 0;
}
