// A station as its file describes it: the boards of a real bench with
// their channels' names, settings and unit labels, how often the whole
// bench is swept, what a fault leads to, and where the sweeps go.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/board/BoardTypes.h"

namespace pelmora::tool::station {

struct ChannelSetup {
    int16_t number = 0;
    std::string name;
    std::optional<int16_t> sensorType;
    std::optional<int16_t> filter;
    std::optional<bool> failMode;  // for the channel's group of eight
    std::string unit;              // a label only: the library scales, the sensor decides what a unit is
    bool logged = true;
    int line = 0;
};

struct BoardSetup {
    std::string name;
    const BoardTypeInfo* type = nullptr;
    uint32_t address = 0;
    int32_t slot = 0;           // given, or the next free one
    bool resetAtStart = true;
    std::optional<int32_t> netTimeout;  // network units only, in the unit's own time unit
    std::vector<ChannelSetup> channels;  // ascending channel number
    int line = 0;

    // The logged channels, in order.
    std::vector<const ChannelSetup*> Logged() const;
};

// What a blocking fault leads to: a reset with a growing pause (1 s, 2 s,
// 4 s ... up to `resetLimit`) or only its mark in the record.
enum class OnFault : uint8_t { Reset, Mark };

enum class OutputKind : uint8_t { Csv, JsonLines, Sqlite, Mqtt };

struct MqttSetup {
    std::string host = "localhost";
    int port = 1883;
    std::string topicPrefix = "pelmora";
    int qos = 1;
    std::string clientId;           // empty: "pelmora-<station>-<pid>"
    std::string credentialsFile;    // "user\npassword"; empty: the environment
    int keepAlive = 30;             // seconds
    std::size_t queueLimit = 10000; // messages kept while the broker is away
    std::string tlsCaFile;          // TLS when set
    std::string tlsCaPath;
    std::string tlsCertFile;
    std::string tlsKeyFile;
    bool tlsInsecure = false;       // skip the check of the broker's host name
};

struct OutputSetup {
    OutputKind kind = OutputKind::Sqlite;
    std::string path;       // csv, jsonl, sqlite
    bool unitsRow = false;  // csv: a second header line of unit labels
    MqttSetup mqtt;
    int line = 0;
};

struct StationSetup {
    std::string name;
    std::chrono::nanoseconds interval{std::chrono::seconds(1)};
    OnFault onFault = OnFault::Reset;
    std::chrono::seconds resetLimit{60};
    std::string bench;  // a bench file to run on the simulated boards (relative to the station file)
    std::vector<BoardSetup> boards;
    std::vector<OutputSetup> outputs;
};

const char* OutputKindName(OutputKind kind);

}  // namespace pelmora::tool::station
