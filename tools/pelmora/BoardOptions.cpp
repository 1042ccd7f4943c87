#include "tools/pelmora/BoardOptions.h"

#include <cstdio>

#include "tools/pelmora/Describe.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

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
    if (choice.type == nullptr || *type != choice.type->typeCode) {
        error = "unknown board type '" + *typeText + "'; the types are:\n" + TypeListText();
        return false;
    }
    const auto address = ParseAddress(choice.type->kind, *addressText, error);
    if (!address) return false;
    choice.address = *address;
    choice.slot = 0;
    if (const auto slotText = options.Get("slot")) {
        const auto slot = ParseInteger(*slotText);
        if (!slot || *slot < 0 || *slot > LastSlot) {
            error = "slot '" + *slotText + "' is outside 0 to " + std::to_string(LastSlot);
            return false;
        }
        choice.slot = static_cast<int32_t>(*slot);
    }
    return true;
}

int32_t Attach(const BoardChoice& choice) {
    return SetBoardAttr(static_cast<uint32_t>(choice.slot), choice.type->typeCode, choice.address);
}

std::string AttachFailureText(const BoardChoice& choice, int32_t result) {
    const uint32_t faults = GetFaultFlags(choice.slot);
    char line[200];
    std::snprintf(line, sizeof line, "type %d at %s did not attach (SetBoardAttr gave %d); fault flags 0x%02X: ",
                  choice.type->typeCode, FormatAddress(choice.type->kind, choice.address).c_str(), result, faults);
    std::string out = line;
    out += FaultNames(faults);
    out += "\n";
    out += FaultAdvice(faults);
    return out;
}

std::string TypeListText() {
    std::string out;
    for (const BoardTypeInfo& info : AllBoardTypes()) {
        char line[160];
        std::snprintf(line, sizeof line, "  %d  %-9s %2d channels  address: %s\n", info.typeCode,
                      BoardKindName(info.kind), info.channelCount, AddressMeaning(info.kind));
        out += line;
    }
    return out;
}

}  // namespace pelmora::tool
