// The parts of the bench parser that read the keys shared by boards and
// units: the processor's settings, channel signals and faults.  Only the
// parser's files include this (it carries toml++).
#pragma once

#include <cstdint>
#include <optional>

#include "sim/bench/BenchBoardKinds.h"
#include "sim/bench/BenchConfig.h"
#include "sim/bench/TomlEntry.h"

namespace pelmora::sim {

// What an entry is, as far as its keys depend on it.
struct EntryShape {
    int16_t type = 0;
    BenchKind kind = BenchKind::Port;
    int channels = 0;
    int groups = 0;
    int ambientGroups = 0;  // groups whose temperature can be read (see AmbientGroupsOfType)
    int modules = 1;
};

// Reads the processor's keys of a board or unit entry (firmware, product,
// ambient, channel, gage_cal, calibrate, diagnostic, status bits, delays,
// fault) into `firmware`.
void ReadFirmwareKeys(TomlEntry& entry, const EntryShape& shape, FirmwareConfig& firmware);

// One channel's signal table; `what` names the channel in messages.
std::optional<SignalConfig> ReadSignal(const toml::table& table, const std::string& what, Problems& problems);

// One fault table.
std::optional<FaultConfig> ReadFault(const toml::table& table, const EntryShape& shape, Problems& problems);

// The keys every board and unit entry may have beside its own.
std::span<const std::string_view> FirmwareKeyNames();

}  // namespace pelmora::sim
