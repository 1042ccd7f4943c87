// The local bus of a Linux machine as the library's driver device sees it,
// for pelmora doctor and pelmora info: the declared port ranges and the
// bad lines of ports.conf, the PCI cards of the family with their ids,
// BARs, I/O decoding and kernel driver, kernel lockdown, and for each board
// whether this process could reach it, why not, and the command that
// fixes it.  The checks are the device's own registration checks, run in
// this process and let go at once.  Empty (null) on other systems.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "src/board/BoardTypes.h"
#include "tools/pelmora/JsonFacts.h"

#if defined(__linux__)
#include "src/platform/linux/LinuxDriverDevice.h"
#endif

namespace pelmora::tool {

#if defined(__linux__)
// Under `root`, with `device` checking the ranges.
std::string LocalBusText(const std::filesystem::path& root, platform::linuxhw::LinuxDriverDevice& device);
Json LocalBusJson(const std::filesystem::path& root, platform::linuxhw::LinuxDriverDevice& device);
std::string LocalBusWhy(const std::filesystem::path& root, platform::linuxhw::LinuxDriverDevice& device,
                        const BoardTypeInfo& type, uint32_t address);
#endif

// This machine's ("/" and the library's own device).
std::string MachineLocalBusText();
Json MachineLocalBusJson();
// Why a local-bus board of `type` at `address` cannot be reached here,
// with the fix, as lines indented by four; empty when nothing stands in
// the way or the board is no local-bus board.
std::string MachineLocalBusWhy(const BoardTypeInfo& type, uint32_t address);

}  // namespace pelmora::tool
