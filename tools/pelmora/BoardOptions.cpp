/*
 * Turns the board options into a BoardChoice, attaches it to a slot and explains a failed attach.
 * ParseBoardChoice has to succeed first, because Attach and AttachFailureText dereference the type
 * pointer without a test. Attach and Detach follow each SetBoardAttr with NoteSlot, so the tool's
 * own record of its slots changes together with the library's.
 */
#include "tools/pelmora/BoardOptions.h"

#include <cstdio>
#include <vector>

#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/SlotHolders.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

// Slots count from 0, so the highest index is one below the slot count.
constexpr int LastSlot = PELMORA_SLOT_COUNT - 1;

}  // namespace

void AddBoardOptions(Options& options) {
    options.Value("type", "T", "board type code (the list is below)", "board");
    options.Value("address", "A",
                  "where the board is: I/O port base (0x300), PCI bus:slot\n"
                  "(1:4, or 0 to scan) or IPv4 address of a network unit",
                  "board");
    options.Value("slot", "N", "board index 0 to " + std::to_string(LastSlot) + " to attach it at (default 0)", "board");
}

bool ParseBoardChoice(const Options& options, BoardChoice& choice, std::string& error) {
    const auto typeText = options.Get("type");
    const auto addressText = options.Get("address");
    if (!typeText || !addressText) {
        error = "--type and --address are required";
        return false;
    }
    const auto type = ParseInteger(*typeText);
    choice.type = type ? FindBoardType(static_cast<int32_t>(*type)) : nullptr;
    // The null test comes first, so the parsed number is read only if there is one. Comparing it
    // uncast catches a number that wraps in the 32-bit cast: 4294967509 would become 213 and pass
    // for that type.
    if (choice.type == nullptr || *type != choice.type->typeCode) {
        error = "unknown board type '" + *typeText + "'; the types are:\n" + TypeListText();
        return false;
    }
    // The type has to be known by now, since its kind decides how the address text is read. On
    // failure the message comes from ParseAddress.
    const auto address = ParseAddress(choice.type->kind, *addressText, error);
    if (!address) return false;
    choice.address = *address;
    // Set explicitly so that a reused choice does not keep an earlier slot when --slot is absent.
    choice.slot = 0;
    if (const auto slotText = options.Get("slot")) {
        const auto slot = ParseInteger(*slotText);
        // Checked before the cast to 32 bits, so an oversized number is refused instead of
        // wrapping into the valid range.
        if (!slot || *slot < 0 || *slot > LastSlot) {
            error = "slot '" + *slotText + "' is outside 0 to " + std::to_string(LastSlot);
            return false;
        }
        choice.slot = static_cast<int32_t>(*slot);
    }
    return true;
}

int32_t Attach(const BoardChoice& choice) {
    // Only a result of 1 counts as attached. The address noted afterwards is the one the library
    // reports, not the one asked for, which matters for a scan, where the choice holds just 0.
    const int32_t result = SetBoardAttr(static_cast<uint32_t>(choice.slot), choice.type->typeCode, choice.address);
    // A refused attach leaves a placeholder in the slot.
    NoteSlot(choice.slot, result == 1 ? choice.type : nullptr, result == 1 ? GetBoardAdrs(choice.slot) : 0);
    return result;
}

void Detach(int32_t slot) {
    SetBoardAttr(static_cast<uint32_t>(slot), 0, 0);
    NoteSlot(slot, nullptr, 0);
}

std::string AttachFailureText(const BoardChoice& choice, int32_t result) {
    const uint32_t faults = GetFaultFlags(choice.slot);
    const std::string type = std::to_string(choice.type->typeCode);
    const bool scan = choice.type->kind == BoardKind::Pci && choice.address == 0;
    // Refused means the attach fault is set without the open fault. Only this combination leads to
    // the "no PCI card was found" wording and to the search for other slots holding the resource.
    const bool refused = (faults & PELMORA_ATTACH_FAULT) != 0 && (faults & PELMORA_OPEN_FAULT) == 0;
    std::string out;
    if (scan && refused) {
        out = "no PCI card of type " + type + " was found by scanning the bus";
    } else if (scan) {
        out = "type " + type + " (a PCI card to be found by scanning) did not attach";
    } else {
        out = "type " + type + " at " + FormatAddress(choice.type->kind, choice.address) + " did not attach";
    }
    out += " (SetBoardAttr gave " + std::to_string(result) + "); fault flags " + FaultWordText(faults) + ": ";
    out += FaultNames(faults);
    out += "\n";
    out += FaultAdvice(faults);
    if (refused) out += HolderText(choice.slot, *choice.type, choice.address);
    return out;
}

std::string HolderText(int32_t slot, const BoardTypeInfo& type, uint32_t address) {
    const std::vector<int32_t> holders = SlotsHolding(slot, type, address);
    if (holders.empty()) return "";
    std::string list;
    for (std::size_t i = 0; i < holders.size(); ++i) {
        // Commas separate all but the last pair: holders 0, 2 and 5 become "0, 2 and 5", and two
        // holders are joined by "and" alone.
        if (i > 0) list += i + 1 == holders.size() ? " and " : ", ";
        list += std::to_string(holders[i]);
    }
    const bool many = holders.size() > 1;
    // Address 0 stands for a scan, which names no single place, so the text speaks of cards of the
    // type instead.
    if (type.kind == BoardKind::Pci && address == 0) {
        return "  (not another program: slot" + std::string(many ? "s " : " ") + list +
               " of this one hold" + (many ? "" : "s") + " the card" + (many ? "s" : "") + " of type " +
               std::to_string(type.typeCode) + " the scan finds)\n";
    }
    return "  (not another program: slot " + list + " of this one holds " +
           (type.kind == BoardKind::Pci ? "that card" : "that I/O range") + ")\n";
}

std::string TypeListText() {
    std::string out;
    for (const BoardTypeInfo& info : AllBoardTypes()) {
        char line[160];
        // snprintf keeps at most 159 characters here, so a longer line would lose its end, newline
        // included.
        std::snprintf(line, sizeof line, "  %d  %-9s %2d channels  address: %s\n", info.typeCode,
                      BoardKindName(info.kind), info.channelCount, AddressMeaning(info.kind));
        out += line;
    }
    return out;
}

}  // namespace pelmora::tool
