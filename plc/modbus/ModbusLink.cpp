#include "plc/modbus/ModbusLink.h"

#include <modbus.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "modbus/Bytes.h"
#include "modbus/ModbusFrames.h"
#include "modbus/ModbusMap.h"
#include "plc/ChannelSetup.h"

namespace plc {

namespace {

using namespace ::modbus;

// Result code of a Modbus exception code.
LinkResult ResultFromException(uint8_t code) {
    switch (code) {
        case kIllegalFunction:
            return LINK_ERR_MB_ILLEGAL_FUNCTION;
        case kIllegalAddress:
            return LINK_ERR_MB_ILLEGAL_ADDRESS;
        case kIllegalValue:
            return LINK_ERR_MB_ILLEGAL_VALUE;
        case kDeviceFailure:
            return LINK_ERR_MB_DEVICE_FAILURE;
        case 5:
            return LINK_ERR_MB_ACKNOWLEDGE;
        case kDeviceBusy:
            return LINK_ERR_MB_DEVICE_BUSY;
        case 8:
            return LINK_ERR_MB_PARITY;
        case 10:
            return LINK_ERR_MB_GATEWAY_PATH;
        case kGatewayTargetFailed:
            return LINK_ERR_MB_GATEWAY_TARGET;
        default:
            return LINK_ERR_MB_EXCEPTION;
    }
}

struct ModbusDeleter {
    void operator()(modbus_t* ctx) const {
        modbus_close(ctx);
        modbus_free(ctx);
    }
};
using ModbusPtr = std::unique_ptr<modbus_t, ModbusDeleter>;

class ModbusLink : public PlcLink {
  public:
    ModbusLink(ModbusPtr ctx, Transport transport, const LinkSetup& setup)
        : ctx_(std::move(ctx)),
          transport_(transport),
          unit_(static_cast<uint8_t>(EffectiveUnitId(setup))),
          timeoutMs_(EffectiveTimeoutMs(setup)),
          flagBase_(setup.FlagBase),
          registerBase_(setup.RegisterBase),
          controlBase_(setup.ControlBase ? setup.ControlBase : kDefaultControlBase),
          lowWordFirst_(setup.LowWordFirst != 0),
          reportsRunState_(setup.RunState == LINK_RUNSTATE_COMMAND) {}

    bool isOpen() const override { return ctx_ != nullptr; }

    LinkResult readRegisters(int address, int count, int32_t* out) override {
        uint16_t first = 0;
        if (!registerWords(address, count, first)) return LINK_ERR_ADDRESS;
        std::vector<uint8_t> data;
        const LinkResult result =
            transact(ReadHoldingRegisters(first, static_cast<uint16_t>(count * 2)), data);
        if (result != LINK_OK) return result;
        for (int i = 0; i < count; ++i) {
            const uint8_t* p = &data[static_cast<size_t>(i) * 4];
            const uint16_t words[2] = {Get16(p), Get16(p + 2)};
            out[i] = JoinRegister(words, lowWordFirst_);
        }
        return LINK_OK;
    }

    LinkResult writeRegisters(int address, int count, const int32_t* values) override {
        uint16_t first = 0;
        if (!registerWords(address, count, first)) return LINK_ERR_ADDRESS;
        std::vector<uint16_t> words(static_cast<size_t>(count) * 2);
        for (int i = 0; i < count; ++i) SplitRegister(values[i], lowWordFirst_, &words[i * 2]);
        std::vector<uint8_t> data;
        return transact(
            WriteMultipleRegisters(first, words.data(), static_cast<uint16_t>(words.size())), data);
    }

    LinkResult readFlags(int address, int count, char* out) override {
        if (!fits(flagBase_, address, count)) return LINK_ERR_ADDRESS;
        const auto first = static_cast<uint16_t>(flagBase_ + static_cast<uint32_t>(address));
        std::vector<uint8_t> data;
        const LinkResult result = transact(ReadCoils(first, static_cast<uint16_t>(count)), data);
        if (result != LINK_OK) return result;
        for (int i = 0; i < count; ++i) out[i] = (data[i / 8] >> (i % 8)) & 1 ? '1' : '0';
        return LINK_OK;
    }

    LinkResult writeFlags(int address, int count, const char* values) override {
        if (!fits(flagBase_, address, count)) return LINK_ERR_ADDRESS;
        const auto first = static_cast<uint16_t>(flagBase_ + static_cast<uint32_t>(address));
        std::vector<uint8_t> data;
        if (count == 1) return transact(WriteSingleCoil(first, values[0] == '1'), data);
        return transact(WriteMultipleCoils(first, values, static_cast<uint16_t>(count)), data);
    }

    LinkResult run() override { return command(kCommandRun, 0); }
    LinkResult stop() override { return command(kCommandStop, 0); }
    LinkResult restart(bool warm) override { return command(kCommandRestart, warm ? 1 : 0); }
    LinkResult clear(char media) override {
        return command(kCommandClear, static_cast<uint16_t>(static_cast<unsigned char>(media)));
    }

    // The command word reads 1 while the PLC program runs and 0 while it is stopped. It is
    // read only from a PLC known to keep it; a read that fails leaves the link as it was,
    // for the run state is no process value.
    LinkResult runState(bool& running) override {
        if (!reportsRunState_) return LINK_ERR_NOT_SUPPORTED;
        if (!fits(controlBase_, 0, kCommandBlockWords)) return LINK_ERR_ADDRESS;
        std::vector<uint8_t> data;
        const LinkResult result = controlResult(
            transact(ReadHoldingRegisters(static_cast<uint16_t>(controlBase_ + kCommandWord), 1),
                     data, KeepOnTimeout::Yes));
        if (result != LINK_OK) return result;
        running = ((data[0] << 8) | data[1]) != 0;
        return LINK_OK;
    }

    LinkResult readClock(LinkClock& clock) override {
        if (!fits(controlBase_, 0, kCommandBlockWords)) return LINK_ERR_ADDRESS;
        std::vector<uint8_t> data;
        const LinkResult result = controlResult(transact(
            ReadHoldingRegisters(static_cast<uint16_t>(controlBase_ + kClockWord), kClockWords),
            data));
        if (result != LINK_OK) return result;
        int v[kClockWords];
        for (int i = 0; i < kClockWords; ++i) v[i] = Get16(&data[static_cast<size_t>(i) * 2]);
        clock = {v[0], v[1], v[2], v[3], v[4], v[5]};
        return LINK_OK;
    }

    LinkResult writeClock(const LinkClock& clock) override {
        if (!fits(controlBase_, 0, kCommandBlockWords)) return LINK_ERR_ADDRESS;
        const int fields[kClockWords] = {clock.year, clock.month,  clock.day,
                                         clock.hour, clock.minute, clock.second};
        uint16_t words[kClockWords];
        for (int i = 0; i < kClockWords; ++i) {
            if (fields[i] < 0 || fields[i] > 0xFFFF) return LINK_ERR_BAD_ARGUMENT;
            words[i] = static_cast<uint16_t>(fields[i]);
        }
        std::vector<uint8_t> data;
        return controlResult(
            transact(WriteMultipleRegisters(static_cast<uint16_t>(controlBase_ + kClockWord), words,
                                            kClockWords),
                     data));
    }

    LinkResult close() override {
        ctx_.reset();
        return LINK_OK;
    }

    // Asks the PLC who it is (function 17). toravel-plc names itself and keeps its run state
    // in the command word; any other answer, an exception or no answer at all leaves the run
    // state unread, and the channel as it was.
    void identify() {
        std::vector<uint8_t> data;
        if (transact(ReportServerId(), data, KeepOnTimeout::Yes) != LINK_OK) return;
        static constexpr std::string_view kName = "toravel-plc";
        if (std::search(data.begin(), data.end(), kName.begin(), kName.end()) != data.end())
            reportsRunState_ = true;
    }

  private:
    // True when count elements from base + address stay inside the 16-bit Modbus space.
    static bool fits(uint32_t base, int address, int count) {
        return address >= 0 && count >= 1 &&
               uint64_t{base} + static_cast<uint64_t>(address) + static_cast<uint64_t>(count) <=
                   0x10000;
    }

    bool registerWords(int address, int count, uint16_t& first) const {
        if (address < 0 || count < 1 || address > 0x8000) return false;
        if (!fits(registerBase_, address * 2, count * 2)) return false;
        first = static_cast<uint16_t>(registerBase_ + static_cast<uint32_t>(address) * 2);
        return true;
    }

    // A PLC program without the command block answers it with "illegal function" or
    // "illegal address": the station says the PLC does not support the command.
    static LinkResult controlResult(LinkResult result) {
        if (result == LINK_ERR_MB_ILLEGAL_FUNCTION || result == LINK_ERR_MB_ILLEGAL_ADDRESS)
            return LINK_ERR_NOT_SUPPORTED;
        return result;
    }

    LinkResult command(uint16_t code, uint16_t argument) {
        if (!fits(controlBase_, 0, kCommandBlockWords)) return LINK_ERR_ADDRESS;
        const uint16_t words[2] = {code, argument};
        std::vector<uint8_t> data;
        const LinkResult result = transact(
            WriteMultipleRegisters(static_cast<uint16_t>(controlBase_ + kCommandWord), words, 2),
            data);
        // A PLC busy with something else refuses the command in its present state.
        if (result == LINK_ERR_MB_DEVICE_BUSY) return LINK_ERR_PLC_BUSY;
        return controlResult(result);
    }

    // Closes the channel after a failure that leaves the line in an unknown state.
    LinkResult fail(LinkResult result) {
        ctx_.reset();
        return result;
    }

    LinkResult sendTcp(const std::vector<uint8_t>& adu) {
        const int fd = modbus_get_socket(ctx_.get());
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
        size_t sent = 0;
        while (sent < adu.size()) {
            const ssize_t n =
                ::send(fd, adu.data() + sent, adu.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return LINK_ERR_LINK_LOST;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return LINK_ERR_TIMEOUT;
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR)
                return LINK_ERR_LINK_LOST;
        }
        return LINK_OK;
    }

    // Bytes already waiting after a complete reply mean the PLC sent more than it was
    // asked for; the next reply could not be told apart from them.
    bool tcpBytesPending() const {
        const int fd = modbus_get_socket(ctx_.get());
        uint8_t byte = 0;
        return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
    }

    // Whether a request whose answer fails closes the channel. Only requests the station can
    // do without (the run state, the identification) keep it: a late answer to them is
    // recognised by its transaction id over TCP and thrown away when it comes, and on a
    // serial line the next request flushes what is left.
    enum class KeepOnTimeout { No, Yes };

    LinkResult transact(const Request& request, std::vector<uint8_t>& data,
                        KeepOnTimeout keep = KeepOnTimeout::No) {
        if (!ctx_) return LINK_ERR_NOT_OPEN;
        ++transactionId_;
        auto failed = [&](LinkResult result) {
            return keep == KeepOnTimeout::Yes ? result : fail(result);
        };
        if (transport_ == Transport::Tcp) {
            // Anything left on the socket belongs to no request of ours, unless a late
            // answer is owed; that one is read and dropped below.
            if (tcpBytesPending() && lateAnswers_.empty()) return fail(LINK_ERR_BAD_REPLY);
            const LinkResult sent = sendTcp(TcpAdu(transactionId_, unit_, request));
            if (sent != LINK_OK) return fail(sent);
        } else {
            modbus_flush(ctx_.get());
            std::vector<uint8_t> raw;
            raw.push_back(unit_);
            raw.insert(raw.end(), request.pdu.begin(), request.pdu.end());
            if (modbus_send_raw_request(ctx_.get(), raw.data(), static_cast<int>(raw.size())) < 0)
                return fail(LINK_ERR_LINK_LOST);
        }
        uint8_t reply[MODBUS_MAX_ADU_LENGTH];
        int size = modbus_receive_confirmation(ctx_.get(), reply);
        // A late answer to an earlier request that timed out: dropped, the wait goes on.
        while (size >= 7 && transport_ == Transport::Tcp && !lateAnswers_.empty() &&
               lateAnswers_.erase(static_cast<uint16_t>((reply[0] << 8) | reply[1])) > 0)
            size = modbus_receive_confirmation(ctx_.get(), reply);
        if (size < 0) {
            if (errno == ETIMEDOUT && keep == KeepOnTimeout::Yes) {
                if (transport_ == Transport::Tcp) lateAnswers_.insert(transactionId_);
                return LINK_ERR_TIMEOUT;
            }
            if (errno == ETIMEDOUT) return fail(LINK_ERR_TIMEOUT);
            if (errno == EMBBADCRC || errno == EMBBADDATA || errno == EMBBADSLAVE ||
                errno == EMBBADEXC || errno == EMBUNKEXC)
                return failed(LINK_ERR_BAD_REPLY);
            return fail(LINK_ERR_LINK_LOST);
        }
        if (transport_ == Transport::Tcp && tcpBytesPending() && lateAnswers_.empty())
            return fail(LINK_ERR_BAD_REPLY);
        ReplyCheck check = CheckReply(request, transport_, transactionId_, unit_, reply,
                                      static_cast<size_t>(size));
        if (check.closeLink()) return failed(LINK_ERR_BAD_REPLY);
        data = std::move(check.data);
        return check.verdict == ReplyCheck::Verdict::Exception
                   ? ResultFromException(check.exception)
                   : LINK_OK;
    }

    ModbusPtr ctx_;
    Transport transport_;
    uint8_t unit_;
    uint32_t timeoutMs_;
    uint32_t flagBase_;
    uint32_t registerBase_;
    uint32_t controlBase_;
    bool lowWordFirst_;
    bool reportsRunState_;
    // Transaction ids of requests given up on whose answers may still come.
    std::set<uint16_t> lateAnswers_;
    uint16_t transactionId_ = 0;
};

}  // namespace

namespace {

// A libmodbus context for the setup, connected; nullptr with the result when that failed.
ModbusPtr Connect(const LinkSetup& setup, bool tcp, LinkResult& result) {
    ModbusPtr ctx;
    if (tcp) {
        const std::string port = std::to_string(EffectiveTcpPort(setup));
        ctx.reset(modbus_new_tcp_pi(HostOf(setup).c_str(), port.c_str()));
    } else {
        ctx.reset(modbus_new_rtu(DeviceOf(setup).c_str(),
                                 static_cast<int>(EffectiveBaudrate(setup)), EffectiveParity(setup),
                                 EffectiveDataBits(setup), EffectiveStopBits(setup)));
    }
    result = LINK_ERR_BAD_ARGUMENT;
    if (!ctx) return nullptr;
    // The response timeout also bounds the connect. With the byte timeout switched off the
    // response timeout covers the whole reply, so a PLC dribbling bytes cannot stretch it.
    const uint32_t timeout = EffectiveTimeoutMs(setup);
    modbus_set_response_timeout(ctx.get(), timeout / 1000, (timeout % 1000) * 1000);
    modbus_set_byte_timeout(ctx.get(), 0, 0);
    modbus_set_error_recovery(ctx.get(), MODBUS_ERROR_RECOVERY_NONE);
    modbus_set_slave(ctx.get(), static_cast<int>(EffectiveUnitId(setup)));
    result = LINK_ERR_CONNECT;
    if (modbus_connect(ctx.get()) < 0) return nullptr;
    result = LINK_OK;
    return ctx;
}

}  // namespace

LinkResult OpenModbusLink(const LinkSetup& setup, std::unique_ptr<PlcLink>& link) {
    if (!CheckSetup(setup).empty()) return LINK_ERR_BAD_ARGUMENT;
    const bool tcp = setup.Driver == LINK_DRIVER_MODBUS_TCP;
    if (!tcp && setup.Driver != LINK_DRIVER_MODBUS_RTU) return LINK_ERR_NO_DRIVER;
    const Transport transport = tcp ? Transport::Tcp : Transport::Rtu;
    LinkResult result = LINK_OK;
    ModbusPtr ctx = Connect(setup, tcp, result);
    if (!ctx) return result;
    auto opened = std::make_unique<ModbusLink>(std::move(ctx), transport, setup);
    if (setup.RunState == LINK_RUNSTATE_REPORTED) {
        opened->identify();
        if (!opened->isOpen()) {
            // A PLC that drops the connection when asked who it is: connected again, and
            // asked nothing more than the station needs.
            ctx = Connect(setup, tcp, result);
            if (!ctx) return result;
            opened = std::make_unique<ModbusLink>(std::move(ctx), transport, setup);
        }
    }
    link = std::move(opened);
    return LINK_OK;
}

void RegisterModbusDrivers() {
    RegisterDriver(LINK_DRIVER_MODBUS_TCP, OpenModbusLink);
    RegisterDriver(LINK_DRIVER_MODBUS_RTU, OpenModbusLink);
}

}  // namespace plc
