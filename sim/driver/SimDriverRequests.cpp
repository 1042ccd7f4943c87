// The simulated driver's answers to each request.  The blocks are read
// with the driver's own idea of their layout (not the library's code), so
// that a block built wrongly shows here as an error.
#include <algorithm>
#include <utility>

#include "sim/driver/DriverRequestCodes.h"
#include "sim/driver/SimDriver.h"

namespace pelmora::sim {

namespace {

// Block layout, as the driver defines it.

constexpr std::size_t TransferSize = 24;
// Word 0 is the command. Bytes 8 to 19 must be zero, and the data word fills bytes 20 to 23, the
// end of the block.
constexpr std::size_t TransferPort = 4;
constexpr std::size_t TransferData = 20;

// The parts fit without gaps: a count word, then 20 items of 28 bytes, end at 4 + 20 * 28 = 564,
// where the check-only word sits; the card handle at 568 closes the 572 bytes.
constexpr std::size_t CardSize = 572;
constexpr std::size_t CardMaxItems = 20;
constexpr std::size_t CardItemsAt = 4;
constexpr std::size_t CardItemSize = 28;
constexpr std::size_t CardCheckOnly = 564;
constexpr std::size_t CardHandle = 568;

// Two arrays sized for 30 cards: ids of 8 bytes from 12 to 252, then places of 12 bytes from 252
// to 612. Changing the card limit moves ScanPlaces and ScanSize too.
constexpr std::size_t ScanSize = 612;
constexpr std::size_t ScanMaxCards = 30;
constexpr std::size_t ScanCount = 8;
constexpr std::size_t ScanIds = 12;
constexpr std::size_t ScanPlaces = 252;

// The card's place takes the first 12 bytes; the description after it has the count and items of a
// card block, so 12 + 4 + 20 * 28 = 576.
constexpr std::size_t InfoSize = 576;
constexpr std::size_t InfoDescription = 12;

constexpr std::size_t ConfigSize = 32;
constexpr std::size_t ConfigBuffer = 12;
constexpr std::size_t ConfigOffset = 16;
constexpr std::size_t ConfigLength = 20;
constexpr std::size_t ConfigRead = 24;
constexpr std::size_t ConfigResult = 28;
constexpr uint32_t ConfigNotDone = 1;

constexpr uint8_t RefusedTransferScribble = 0xA5;

// Reads a little-endian word: bytes 34 12 00 00 give 0x1234. Each byte is widened before its
// shift, so a top byte of 0x80 or more does not land in the sign bit of an int. Callers check the
// block size first, as nothing is checked here.
uint32_t Word(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
           static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

void PutWord(std::span<uint8_t> b, std::size_t at, uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The range is half-open, `to` excluded, and `from` must not exceed `to`.
bool AllZero(std::span<const uint8_t> b, std::size_t from, std::size_t to) {
    return std::all_of(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to),
                       [](uint8_t x) { return x == 0; });
}

// Takes the first 12 bytes of what it is given, so callers can pass a whole block that starts with
// a place.
PciLocation PlaceAt(std::span<const uint8_t> b) { return PciLocation{Word(b, 0), Word(b, 4), Word(b, 8)}; }

// Ranges are half-open, so neighbours do not collide: base 0x300 length 2 ends at 0x302, where
// another range may begin.
bool Overlaps(const RegisteredRange& a, const RegisteredRange& b) {
    return a.base < b.base + b.length && b.base < a.base + a.length;
}

std::string SizeError(const char* block, std::size_t size) {
    return std::string(block) + " block of " + std::to_string(size) + " bytes";
}

}  // namespace

// Only a wrong size, an unknown command or a refusal fails the request. Other faults in the block
// are recorded as errors and the transfer still goes ahead.
bool SimDriver::Transfer(std::span<uint8_t> block) {
    if (block.size() != TransferSize) {
        Error(SizeError("transfer", block.size()));
        return false;
    }
    const uint32_t command = Word(block, 0);
    const uint32_t port = Word(block, TransferPort);
    if (!AllZero(block, 8, TransferData)) Error("transfer block with nonzero words between port and data");
    switch (command) {
        case ReadByteTransfer: ++counts.inByte; break;
        case WriteByteTransfer: ++counts.outByte; break;
        case WriteDwordTransfer: ++counts.outDword; break;
        default: Error("unknown transfer command " + std::to_string(command)); return false;
    }
    // Refused transfers have been counted by kind already, but reach no device and do not count as
    // stray. All four data bytes are overwritten, so a caller that uses the data despite the
    // failure gets a wrong value rather than its own old one.
    if (refuseTransfers) {
        std::fill(block.begin() + TransferData, block.end(), RefusedTransferScribble);
        return false;
    }
    SimIoDevice* device = DeviceAt(port);
    if (device == nullptr) ++strayTransfers;
    switch (command) {
        case ReadByteTransfer:
            // Reads of unclaimed ports are recorded as well.
            if (recordPorts) portsRead.push_back(port);
            // Only the low byte of the data word is written; the upper three keep what the caller
            // sent.
            block[TransferData] = device != nullptr ? device->In(port) : 0xFF;
            break;
        case WriteByteTransfer:
            if (!AllZero(block, TransferData + 1, TransferSize)) Error("byte write with a data word above 0xFF");
            if (device != nullptr) device->Out(port, block[TransferData]);
            break;
        // Only a dword write can get here, since the first switch has turned unknown commands
        // away.
        default:
            if (device != nullptr && !device->OutDword(port, Word(block, TransferData))) {
                Error("dword write to port " + std::to_string(port) + " that has no dword register");
            }
            break;
    }
    return true;
}

bool SimDriver::RegisterCard(uint64_t handle, std::span<uint8_t> block) {
    ++counts.registerCard;
    if (block.size() != CardSize) {
        Error(SizeError("card", block.size()));
        return false;
    }
    const uint32_t count = Word(block, 0);
    // This must come before the check for data past the items: 21 items would end at 4 + 21 * 28 =
    // 592, beyond the check-only word at 564, and give AllZero a reversed range.
    if (count > CardMaxItems) {
        Error("card block with " + std::to_string(count) + " items");
        return false;
    }
    if (Word(block, CardCheckOnly) != 0) Error("registration asked for a check only");
    if (Word(block, CardHandle) != 0) Error("registration with a card handle already in the block");
    if (!AllZero(block, CardItemsAt + count * CardItemSize, CardCheckOnly)) Error("card block with data past its items");

    Registration reg;
    reg.owner = handle;
    // Keeps the first 564 bytes, unused items included, for UnregisterCard to compare with.
    reg.items.assign(block.begin(), block.begin() + CardCheckOnly);
    // A refusal does not end the loop, so the remaining ranges are still checked and the filter
    // still sees each of them.
    bool refused = refuseAll;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = CardItemsAt + i * CardItemSize;
        if (Word(block, at) != IoRangeItemType) continue;
        const RegisteredRange range{Word(block, at + 8), Word(block, at + 12)};
        if (range.length == 0) Error("I/O range of length 0 registered");
        if (refusedBases.count(range.base) != 0) refused = true;
        if (registrationFilter && registrationFilter(range)) refused = true;
        // Compares with cards registered earlier; this card's own ranges are not in the map yet.
        for (const auto& [h, held] : registrations) {
            for (const RegisteredRange& r : held.ranges) refused = refused || Overlaps(r, range);
        }
        reg.ranges.push_back(range);
    }
    // The request itself succeeds. The handle word is left as it came, which is 0 in a well-formed
    // block, and no card handle is used up.
    if (refused) return true;  // the driver answers with card handle 0
    const uint32_t cardHandle = nextCardHandle++;
    PutWord(block, CardHandle, cardHandle);
    registrations.emplace(cardHandle, std::move(reg));
    return true;
}

bool SimDriver::UnregisterCard(std::span<uint8_t> block) {
    ++counts.unregisterCard;
    if (block.size() != CardSize) {
        Error(SizeError("card", block.size()));
        return false;
    }
    const uint32_t cardHandle = Word(block, CardHandle);
    const auto it = registrations.find(cardHandle);
    if (it == registrations.end()) {
        Error("unregistering card handle " + std::to_string(cardHandle) + " that is not registered");
        return false;
    }
    // A mismatch is recorded, but the card is released all the same, so its ranges become free for
    // later registrations.
    if (!std::equal(it->second.items.begin(), it->second.items.end(), block.begin())) {
        Error("unregistering with a block other than the one registered");
    }
    registrations.erase(it);
    return true;
}

bool SimDriver::ScanCards(std::span<uint8_t> block) {
    ++counts.scan;
    if (block.size() != ScanSize) {
        Error(SizeError("scan", block.size()));
        return false;
    }
    if (!AllZero(block, ScanCount, ScanSize)) Error("scan block with results already filled in");
    const uint32_t vendor = Word(block, 0);
    const uint32_t device = Word(block, 4);
    std::size_t found = 0;
    for (SimPciCard* card : cards) {
        // A 31st id would be written at 12 + 30 * 8 = 252, over the first place. Further matches
        // are left out and the count stays at 30.
        if (found == ScanMaxCards) break;
        if (card->VendorId() != vendor || card->DeviceId() != device) continue;
        // Ids and places are parallel arrays: the second match has its ids at 20 and its place at
        // 264.
        PutWord(block, ScanIds + 8 * found, vendor);
        PutWord(block, ScanIds + 8 * found + 4, device);
        const PciLocation& p = card->Place();
        PutWord(block, ScanPlaces + 12 * found, p.bus);
        PutWord(block, ScanPlaces + 12 * found + 4, p.slot);
        PutWord(block, ScanPlaces + 12 * found + 8, p.function);
        ++found;
    }
    PutWord(block, ScanCount, static_cast<uint32_t>(found));
    return true;
}

bool SimDriver::CardInfo(std::span<uint8_t> block) {
    ++counts.cardInfo;
    if (block.size() != InfoSize) {
        Error(SizeError("card-info", block.size()));
        return false;
    }
    if (!AllZero(block, InfoDescription, InfoSize)) Error("card-info block with a description already filled in");
    SimPciCard* card = CardAt(PlaceAt(block));
    if (card == nullptr) return true;  // no card there: an empty description
    const std::vector<PciCardItem> items = card->Description();
    // Items beyond the twentieth are dropped, as they would run past the end of the block.
    const std::size_t n = std::min(items.size(), CardMaxItems);
    PutWord(block, InfoDescription, static_cast<uint32_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        // Item offsets count from the description, not the block: the first item is at 12 + 4 =
        // 16. Type, base and length sit where RegisterCard reads them.
        const std::size_t at = InfoDescription + CardItemsAt + i * CardItemSize;
        PutWord(block, at, items[i].type);
        PutWord(block, at + 8, items[i].base);
        PutWord(block, at + 12, items[i].length);
    }
    return true;
}

bool SimDriver::ReadConfig(uint64_t handle, std::span<uint8_t> block) {
    ++counts.config;
    if (block.size() != ConfigSize) {
        Error(SizeError("config", block.size()));
        return false;
    }
    const uint32_t length = Word(block, ConfigLength);
    if (Word(block, ConfigRead) != 1) {
        Error("configuration write requested");
        return false;
    }
    // Refusing length 0 here also means that an empty span from AnnouncedBuffer can be taken as a
    // failed lookup.
    if (length == 0 || length > 4) {
        Error("configuration read of " + std::to_string(length) + " bytes");
        return false;
    }
    const std::span<uint8_t> buffer = AnnouncedBuffer(handle, Word(block, ConfigBuffer), length);
    if (buffer.empty()) {
        Error("configuration read into a buffer the library did not announce");
        return false;
    }
    SimPciCard* card = CardAt(PlaceAt(block));
    // A missing card or a failed read still completes the request; the caller learns of it from
    // the result word, 0 for done and 1 for not done. The bytes read go into the announced buffer,
    // not the block.
    const bool done = card != nullptr && card->ReadConfig(Word(block, ConfigOffset), buffer.first(length));
    PutWord(block, ConfigResult, done ? 0 : ConfigNotDone);
    return true;
}

}  // namespace pelmora::sim
