// Types shared by every caller of the PLC communication library: result codes, handles,
// media letters and the 528-byte channel setup record.
#pragma once

#include <cstddef>
#include <cstdint>

using LinkResult = int32_t;
using LinkHandle = uint32_t;

// Result codes. 0 is success; every kind of failure has its own code so that an
// operator reading the status bar can tell a cable fault from a wrong address.
enum LinkCode : LinkResult {
    LINK_OK = 0,
    LINK_ERR_BAD_HANDLE = 0x0101,       // handle unknown or already closed
    LINK_ERR_NOT_OPEN = 0x0102,         // channel is not open
    LINK_ERR_ALREADY_OPEN = 0x0103,     // a channel is already open on this handle place
    LINK_ERR_BAD_ARGUMENT = 0x0104,     // null buffer, bad count or value
    LINK_ERR_BAD_MEDIA = 0x0105,        // media letter not valid for this call
    LINK_ERR_ADDRESS = 0x0106,          // address or block outside the PLC's memory
    LINK_ERR_NO_DRIVER = 0x0107,        // setup names a driver this station does not have
    LINK_ERR_SETUP_NOT_FOUND = 0x0201,  // setup file or setup name missing: defaults used
    LINK_ERR_SETUP_DAMAGED = 0x0202,    // setup file unreadable or values invalid: defaults used
    LINK_ERR_SETUP_WRITE = 0x0203,      // setup file could not be written
    LINK_ERR_CONNECT = 0x0301,          // the PLC could not be reached
    LINK_ERR_TIMEOUT = 0x0302,          // no (complete) answer within the response timeout
    LINK_ERR_LINK_LOST = 0x0303,        // connection broken or reset; channel closed
    LINK_ERR_BAD_REPLY = 0x0304,        // answer does not match the request; channel closed
    LINK_ERR_NOT_SUPPORTED = 0x0305,    // the PLC does not implement this command
    LINK_ERR_PLC_BUSY = 0x0306,         // the PLC refused the command in its present state
    LINK_ERR_MB_ILLEGAL_FUNCTION = 0x0401,  // Modbus exception 1
    LINK_ERR_MB_ILLEGAL_ADDRESS = 0x0402,   // Modbus exception 2
    LINK_ERR_MB_ILLEGAL_VALUE = 0x0403,     // Modbus exception 3
    LINK_ERR_MB_DEVICE_FAILURE = 0x0404,    // Modbus exception 4
    LINK_ERR_MB_EXCEPTION = 0x0405,         // any other Modbus exception code
    LINK_ERR_MB_ACKNOWLEDGE = 0x0406,       // Modbus exception 5
    LINK_ERR_MB_DEVICE_BUSY = 0x0407,       // Modbus exception 6
    LINK_ERR_MB_PARITY = 0x0408,            // Modbus exception 8
    LINK_ERR_MB_GATEWAY_PATH = 0x040A,      // Modbus exception 10
    LINK_ERR_MB_GATEWAY_TARGET = 0x040B,    // Modbus exception 11
    LINK_ERR_INTERNAL = 0x0501,             // unexpected failure inside the library
};

// Media letters, passed as their character codes.
enum LinkMedia : int32_t {
    LINK_MEDIA_FLAG = 'F',
    LINK_MEDIA_REGISTER = 'R',
    LINK_MEDIA_OUTPUT = 'O',
    LINK_MEDIA_TIMER = 'T',
    LINK_MEDIA_HISTORY = 'H',
    LINK_MEDIA_ALL = 'A',
};

// Which driver carries the channel.
enum LinkDriverKind : uint32_t {
    LINK_DRIVER_SIMULATED = 0,  // built-in simulated skid, in this process
    LINK_DRIVER_MODBUS_TCP = 1,
    LINK_DRIVER_MODBUS_RTU = 2,
};

// Whether the station reconnects by itself while the PLC is away.
enum LinkAutoReconnect : uint32_t {
    LINK_RECONNECT_DEFAULT = 0,  // on for Modbus, off for the built-in skid
    LINK_RECONNECT_ON = 1,
    LINK_RECONNECT_OFF = 2,
};

// Where the station learns whether the PLC program runs.
enum LinkRunStateSource : uint32_t {
    LINK_RUNSTATE_REPORTED = 0,  // from a PLC that tells: the built-in skid, toravel-plc
    LINK_RUNSTATE_COMMAND = 1,   // from the command word of another PLC that keeps one
    LINK_RUNSTATE_NEVER = 2,     // not read at all
};

// The channel setup record. Its size and the two fields callers read (IsOpen at 48,
// Poll5Seconds at 264) are fixed; the rest is this library's own layout. An all-zero
// record is valid: it selects the built-in simulated skid with default timeouts.
struct LinkSetup {
    char Name[32];           // 0: setup name the record was read under
    uint32_t Driver;         // 32: LinkDriverKind
    uint32_t TimeoutMs;      // 36: response timeout; 0 = default
    uint32_t UnitId;         // 40: Modbus unit id; 0 = default (1)
    uint32_t Reserved44;     // 44
    uint32_t IsOpen;         // 48: non-zero while the channel is open
    uint32_t OpenHandle;     // 52: handle of the open channel
    char Host[128];          // 56: TCP host name or address
    uint32_t TcpPort;        // 184: TCP port; 0 = default (502)
    char Device[64];         // 188: serial device for RTU
    uint32_t Baudrate;       // 252: serial baud rate
    char Parity;             // 256: 'N', 'E' or 'O'
    uint8_t DataBits;        // 257: 7 or 8
    uint8_t StopBits;        // 258: 1 or 2
    uint8_t Reserved259;     // 259
    uint32_t AutoReconnect;  // 260: LinkAutoReconnect
    uint32_t Poll5Seconds;   // 264: non-zero selects the 5-second poll interval
    uint32_t FlagBase;       // 268: coil number of flag F0
    uint32_t RegisterBase;   // 272: holding register number of R0's high word
    uint32_t LowWordFirst;   // 276: non-zero if the PLC sends the low word first
    uint32_t ControlBase;    // 280: first holding register of the command block
    uint32_t RunState;       // 284: LinkRunStateSource
    uint8_t Reserved[528 - 288];
};

static_assert(sizeof(LinkSetup) == 528, "the channel setup record is 528 bytes");
static_assert(offsetof(LinkSetup, IsOpen) == 48, "open field at offset 48");
static_assert(offsetof(LinkSetup, Poll5Seconds) == 264, "poll interval field at offset 264");

// A PLC's real-time clock as the library hands it over.
struct LinkClock {
    int year = 2000;  // four digits
    int month = 1;    // 1..12
    int day = 1;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..59
};
