// A simulated bench as a bench file describes it, in plain data: the
// kernel driver, the local-bus boards with their addresses, signals and
// faults, and the network units.  The parser fills it from a file (with
// the file place of each entry, for messages); the built-in bench is one
// made in code.  sim::Bench builds the simulated hardware from it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::sim {

// Where an entry stands in its file (1-based; 0 for a bench made in code).
struct SourcePlace {
    int line = 0;
    int column = 0;
};

// What a channel reads, in raw counts, with t the seconds since the bench
// started on its clock.
struct SignalConfig {
    enum class Kind : uint8_t { Raw, Sine, Square, Sawtooth, Noise };
    Kind kind = Kind::Raw;
    int16_t raw = 0;         // Raw
    double offset = 0.0;     // Sine, Square, Sawtooth
    double amplitude = 0.0;
    double period = 1.0;     // seconds, above 0
    double phase = 0.0;      // fractions of a period
    double mean = 0.0;       // Noise
    double sigma = 0.0;
    uint64_t seed = 0;

    bool operator==(const SignalConfig&) const = default;
};

enum class FaultKind : uint8_t {
    // The board (or every module of a unit, or the one named).
    NoBoard,             // every read gives 0xFF, writes are lost
    StuckLow,            // every read gives 0x00, writes are lost
    SlowReady,           // the ready bit does not come
    SlowReply,           // the reply bit does not come
    ResetNeverClears,    // a reset stays in progress
    ResetIgnored,        // the control write is lost: no reset
    // Local-bus boards only: the driver refuses the board's registration
    // (seen at attach).
    RefuseRegistration,
    // Network units only.
    DropReplies,         // requests run, replies are lost
    DelayReplies,        // replies go out `delay` seconds late
    Silent,              // datagrams are not taken at all
    Restart,             // the unit restarts once; silent for the fault's length
};

// A fault and when it holds: from `afterSeconds` (or once the board has
// completed `afterRequests` commands, or the unit has received that many
// datagrams), for `forSeconds` (or `forRequests` commands or datagrams),
// or for good when no length is given.
struct FaultConfig {
    FaultKind kind = FaultKind::NoBoard;
    std::optional<double> afterSeconds;     // neither: from the start
    std::optional<int64_t> afterRequests;
    std::optional<double> forSeconds;       // neither: for good
    std::optional<int64_t> forRequests;
    double delay = 0.0;                     // DelayReplies, seconds
    std::optional<int> module;              // a unit's module; none: every module
    SourcePlace where;
};

struct GageCalConfig {
    double value = 0.0;
    int16_t word = 0;

    bool operator==(const GageCalConfig&) const = default;
};

struct CalibrateAnswerConfig {
    int16_t word = 0;
    double value = 0.0;

    bool operator==(const CalibrateAnswerConfig&) const = default;
};

// The board processor's settings, shared by boards and by the modules of
// a unit (whose channels and groups count over the whole unit).
struct FirmwareConfig {
    int16_t firmwareVersion = 0x0100;
    std::optional<int16_t> productId;                // none: the type code
    std::vector<double> ambient;                     // degrees per group; empty: DefaultAmbient
    SignalConfig defaultSignal;                      // channels not listed
    std::map<int, SignalConfig> channels;
    std::map<int, GageCalConfig> gageCal;            // storage per channel
    bool gageCalWritable = true;
    std::optional<CalibrateAnswerConfig> calibrate;  // none: Calibrate echoes the count
    std::map<int, std::vector<uint8_t>> diagnostics; // reply bytes per extended function
    bool statusBit5 = false;
    uint8_t statusLowBits = 0;
    uint32_t readyDelay = 0;                         // status reads after each command byte
    uint32_t replyDelay = 0;                         // status reads after each reply made
    uint32_t resetDuration = 2;                      // status reads a reset shows
    std::vector<FaultConfig> faults;

    static constexpr double DefaultAmbient = 21.5;

    // The signal of a channel: its own, or the default.
    const SignalConfig& Signal(int channel) const {
        const auto it = channels.find(channel);
        return it != channels.end() ? it->second : defaultSignal;
    }
    // The ambient temperature of a group, in degrees.
    double Ambient(int group) const {
        if (ambient.empty()) return DefaultAmbient;
        return ambient.size() == 1 ? ambient[0] : ambient.at(static_cast<std::size_t>(group));
    }
};

// A port board, an alternate-set board or a PCI card.
struct BoardConfig {
    int16_t type = 0;
    uint32_t address = 0;   // port and alternate-set boards: the data port
    // PCI cards: where the card sits, and the base of its three I/O ranges
    // (status at ioBase, bridge at + 0x100, mailbox at + 0x200), chosen by
    // the parser where no port board is.
    uint32_t bus = 0;
    uint32_t slot = 0;
    uint32_t function = 0;
    uint32_t ioBase = 0;
    std::optional<uint16_t> subsystemVendor;  // none: the family's 0x5A17
    std::optional<uint16_t> subsystemId;      // none: the type code
    FirmwareConfig firmware;
    SourcePlace where;
};

struct UnitConfig {
    int16_t type = 0;
    uint32_t address = 0;      // IPv4, host byte order
    uint16_t version = 0x0100; // what GetIoNetVersion reads
    FirmwareConfig firmware;   // all modules; channel c is on module c / 8
    SourcePlace where;
};

struct DriverConfig {
    bool installed = true;
    bool refuseTransfers = false;
    bool refuseRegistrations = false;

    bool operator==(const DriverConfig&) const = default;
};

struct BenchConfig {
    std::string name;  // the file's name, or what names a bench made in code
    DriverConfig driver;
    std::vector<BoardConfig> boards;
    std::vector<UnitConfig> units;
};

}  // namespace pelmora::sim
