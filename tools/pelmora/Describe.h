// Words for what the library reports as numbers: fault flags, status bits,
// board kinds and addresses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/board/BoardTypes.h"

namespace pelmora::tool {

// "OpenFault | AttachFault | NoBoard", or "none".
std::string FaultNames(uint32_t faults);
// The names of the set fault bits, in bit order (none: empty).
std::vector<std::string> FaultNameList(uint32_t faults);
// One line per set fault bit: name, what it means and what to do.
std::string FaultAdvice(uint32_t faults);
// The same as name and advice per set fault bit.
std::vector<std::pair<std::string, std::string>> FaultAdviceList(uint32_t faults);
// "ready | reply waiting | HiSpeedOn", or "none".
std::string StatusNames(int32_t status);
// The names of the set status bits (none: empty).
std::vector<std::string> StatusNameList(int32_t status);

// "port", "PCI", "IoNet" or "alternate", as the tool names the kinds.
const char* BoardKindName(BoardKind kind);
// What `address` means for a kind, for help texts.
const char* AddressMeaning(BoardKind kind);
// Parses an address as typed for a board kind: 0x300 or 768 for ports,
// bus:slot or 0 (scan) for PCI, dotted IPv4 for network units.
std::optional<uint32_t> ParseAddress(BoardKind kind, const std::string& text, std::string& error);
std::string FormatAddress(BoardKind kind, uint32_t address);
std::optional<uint32_t> ParseIpv4(const std::string& text);
std::string FormatIpv4(uint32_t address);

}  // namespace pelmora::tool
