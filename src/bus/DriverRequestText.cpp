#include "src/bus/DriverRequestText.h"

#include <cstdio>

#include "src/bus/DriverBlocks.h"

namespace pelmora::bus {

namespace {

uint32_t Word(std::span<const uint8_t> block, std::size_t offset) {
    if (offset + 4 > block.size()) return 0;
    return static_cast<uint32_t>(block[offset]) | static_cast<uint32_t>(block[offset + 1]) << 8 |
           static_cast<uint32_t>(block[offset + 2]) << 16 | static_cast<uint32_t>(block[offset + 3]) << 24;
}

std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string Transfer(std::span<const uint8_t> before, std::span<const uint8_t> after) {
    const uint32_t command = Word(before, 0), port = Word(before, 4);
    switch (command) {
    case ReadByteCommand: return Format("read port 0x%X -> 0x%02X", port, Word(after, 20) & 0xFF);
    case WriteByteCommand: return Format("write port 0x%X <- 0x%02X", port, Word(before, 20) & 0xFF);
    case WriteDwordCommand: return Format("write dword port 0x%X <- 0x%08X", port, Word(before, 20));
    default: return Format("command %u port 0x%X", command, port);
    }
}

// The I/O ranges of a card description at `offset` (count, then items of 28
// bytes: type, not-sharable, base, length).
std::string Ranges(std::span<const uint8_t> block, std::size_t offset) {
    const uint32_t count = Word(block, offset);
    std::string text = Format("%u items", count);
    for (uint32_t i = 0; i < count && i < CardBlock::MaxItems; ++i) {
        const std::size_t item = offset + 4 + std::size_t{i} * 28;
        text += Format(i == 0 ? ": type %u 0x%X+%u" : ", type %u 0x%X+%u", Word(block, item), Word(block, item + 8),
                       Word(block, item + 12));
    }
    return text;
}

std::string Place(std::span<const uint8_t> block, std::size_t offset) {
    return Format("%u:%u.%u", Word(block, offset), Word(block, offset + 4), Word(block, offset + 8));
}

}  // namespace

std::string DescribeDriverRequest(uint32_t code, std::span<const uint8_t> before, std::span<const uint8_t> after,
                                  bool accepted) {
    std::string text;
    switch (code) {
    case TransferRequest: text.append("transfer ").append(Transfer(before, after)); break;
    case RegisterCardRequest:
        text.append("register card ").append(Ranges(before, 0));
        text.append(Format(" check-only %u -> card handle %u", Word(before, 564), Word(after, 568)));
        break;
    case UnregisterCardRequest: text = Format("unregister card handle %u", Word(before, 568)); break;
    case ScanPciCardsRequest: {
        const uint32_t found = Word(after, 8);
        text = Format("scan PCI %04X:%04X -> %u found", Word(before, 0), Word(before, 4), found);
        for (uint32_t i = 0; i < found && i < ScanBlock::MaxCards; ++i) text.append(" ").append(Place(after, 252 + std::size_t{i} * 12));
        break;
    }
    case PciCardInfoRequest: text.append("card info ").append(Place(before, 0)).append(" -> ").append(Ranges(after, 12)); break;
    case PciConfigRequest:
        text.append("config ").append(Place(before, 0));
        text.append(Format(" offset 0x%X length %u -> result %u", Word(before, 16), Word(before, 20), Word(after, 28)));
        break;
    default: text = Format("request 0x%08X (%zu bytes)", code, before.size()); break;
    }
    if (!accepted) text += " (refused by the device)";
    return text;
}

}  // namespace pelmora::bus
