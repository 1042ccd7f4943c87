/*
 * Answers driver requests by code: Control finds the handle's state and passes the block to one
 * private method, which loads it, acts on it and stores any answer back in place. Earlier requests
 * decide what later ones may do: a card-info answer records BARs, registration turns those or
 * declared ranges into locked and opened windows, and a transfer needs such a window. A
 * configuration read also needs BufferAddress called just before it. The mutex covers the handle
 * map and the counters, not the state behind a handle.
 */
#include "src/platform/linux/LinuxDriverDevice.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <utility>

#include "src/bus/DriverBlocks.h"
#include "src/bus/PciIdentity.h"
#include "src/platform/linux/PortsConf.h"

namespace pelmora::platform::linuxhw {

namespace {

// Card-description item type of a memory BAR (the library ignores them).
constexpr uint32_t MemoryRangeItem = 2;
// The single buffer a request may be given carries this address.
constexpr uint32_t AnnouncedBufferAddress = 0x1000;
// Outcome stored inside the configuration block; the request itself still succeeds when the read
// was refused.
constexpr uint32_t ConfigDone = 0;
constexpr uint32_t ConfigNotDone = 1;
constexpr std::size_t MaxConfigRead = 4;

// The subsystem vendor is two configuration bytes, low byte first: 0x34, 0x12 give 0x1234. An
// unreadable subsystem id means the card is not of the family.
bool IsFamilyCard(const std::filesystem::path& function) {
    if (ReadPciIdFile(function / "vendor") != bus::BridgeVendorId ||
        ReadPciIdFile(function / "device") != bus::BridgeDeviceId) {
        return false;
    }
    std::array<uint8_t, 2> subsystemVendor{};
    return ReadPciConfig(function, bus::SubsystemIdsOffset, subsystemVendor) &&
           (subsystemVendor[0] | subsystemVendor[1] << 8) == bus::SubsystemVendorId;
}

// The request blocks name a place without a domain, so it is taken to lie in domain 0.
PciAddress DomainZero(const bus::PciPlace& place) { return PciAddress{0, place.bus, place.slot, place.function}; }

}  // namespace

// The strings are literals, so callers free nothing. The return after the switch catches a value
// without a case of its own.
const char* RefusalText(Refusal why) {
    switch (why) {
        case Refusal::None: return "reachable";
        case Refusal::NotDeclared: return "not a declared port range";
        case Refusal::Taken: return "held by another registration";
        case Refusal::NoLockFile: return "the range lock file cannot be opened";
        case Refusal::NoAccess: return "this process has no access to it";
    }
    return "refused";
}

struct LinuxDriverDevice::Window {
    uint32_t base = 0;
    uint32_t length = 0;
    std::unique_ptr<IoWindow> io;
};

// Member order matters: `windows` is destroyed before `locks`, so the ports are closed before
// another registration can take the range.
struct LinuxDriverDevice::Registration {
    explicit Registration(const std::filesystem::path& root) : locks(root) {}
    uint32_t cardHandle = 0;
    RangeLockSet locks;
    std::vector<Window> windows;
};

// Kept per handle, so BARs described to one handle give no rights to another.
struct LinuxDriverDevice::HandleState {
    std::vector<std::unique_ptr<Registration>> registrations;
    std::vector<CardBar> describedBars;  // family cards' I/O BARs this handle was told of
    std::span<uint8_t> announced;        // for the next request only
};

LinuxDriverDevice::LinuxDriverDevice(std::filesystem::path rootDirectory, PortSpace& portSpace)
    : root(rootDirectory.string()), ports(portSpace) {}

// Defaulted here because destroying the handle map needs the complete HandleState, which the
// header only declares.
LinuxDriverDevice::~LinuxDriverDevice() = default;

bool LinuxDriverDevice::Open(Handle& handle) {
    try {
        auto state = std::make_unique<HandleState>();
        std::lock_guard lock(mutex);
        handle = nextHandle++;
        handles.emplace(handle, std::move(state));
        return true;
    } catch (...) {
        return false;
    }
}

void LinuxDriverDevice::Close(Handle handle) {
    // Declared outside the locked block so that windows and range locks are torn down after the
    // mutex is released, without holding up other handles.
    std::unique_ptr<HandleState> state;
    {
        std::lock_guard lock(mutex);
        const auto it = handles.find(handle);
        if (it == handles.end()) return;
        state = std::move(it->second);
        handles.erase(it);
    }
    // Registrations left open go with the handle: their locks are released.
}

// The pointer outlives the lock: opening or closing other handles does not move a state, as the
// map holds it by unique_ptr. Closing this same handle ends it.
LinuxDriverDevice::HandleState* LinuxDriverDevice::StateOf(Handle handle) {
    std::lock_guard lock(mutex);
    const auto it = handles.find(handle);
    return it == handles.end() ? nullptr : it->second.get();
}

bool LinuxDriverDevice::Control(Handle handle, uint32_t code, std::span<uint8_t> block) {
    // One thread at a time per handle (the contract): the state is used
    // outside the map's lock.
    HandleState* state = StateOf(handle);
    if (state == nullptr) return false;
    bool done = false;
    // Exceptions, such as running out of memory, end here and become a failed request. An unknown
    // code also leaves `done` false.
    try {
        switch (code) {
            case bus::TransferRequest: done = Transfer(*state, block); break;
            case bus::RegisterCardRequest: done = RegisterCard(*state, block); break;
            case bus::UnregisterCardRequest: done = UnregisterCard(*state, block); break;
            case bus::ScanPciCardsRequest: done = ScanPciCards(block); break;
            case bus::PciCardInfoRequest: done = DescribeCard(*state, block); break;
            case bus::PciConfigRequest: done = ReadConfig(*state, block); break;
            default: break;
        }
    } catch (...) {
        done = false;
    }
    // Dropped after every request, whatever its code or outcome, so a later request cannot write
    // into a buffer the caller may have given up.
    state->announced = {};
    return done;
}

// The result is a fixed marker, not a real address: the span is remembered in the state and
// ReadConfig compares the block's address with the marker. Call this directly before the Control
// that uses it; a second call replaces the first buffer. An unknown handle gives 0.
uint32_t LinuxDriverDevice::BufferAddress(Handle handle, std::span<uint8_t> buffer) {
    HandleState* state = StateOf(handle);
    if (state == nullptr) return 0;
    state->announced = buffer;
    return AnnouncedBufferAddress;
}

bool LinuxDriverDevice::Transfer(HandleState& state, std::span<uint8_t> block) {
    bus::TransferBlock transfer(0, 0);
    if (!transfer.Load(block)) return false;
    const uint32_t port = transfer.Port();
    // The width counts towards the range check, since a dword write touches four ports.
    uint32_t width = 1;
    switch (transfer.Command()) {
        case bus::ReadByteCommand:
        case bus::WriteByteCommand: break;
        case bus::WriteDwordCommand: width = 4; break;
        default: return false;
    }
    // A stray port write can hang or reset the machine: only ports of a
    // range registered on this handle are reached.
    Window* window = nullptr;
    for (const auto& registration : state.registrations) {
        for (Window& w : registration->windows) {
            // Testing `width <= w.length` before the subtraction keeps it from wrapping below
            // zero. With base 0x300 and length 16, a dword at 0x30C passes (12 <= 12), while one
            // at 0x30D is refused (13 > 12).
            if (port >= w.base && width <= w.length && port - w.base <= w.length - width) window = &w;
        }
    }
    if (window == nullptr) return false;
    const uint32_t offset = port - window->base;
    switch (transfer.Command()) {
        case bus::ReadByteCommand: {
            uint8_t value = 0;
            if (!window->io->Read8(offset, value)) return false;
            transfer.SetDataByte(value);
            // Of the three commands only the byte read changes the caller's block.
            transfer.Store(block);
            return true;
        }
        case bus::WriteByteCommand: return window->io->Write8(offset, transfer.DataByte());
        // Only a dword write gets here; the first switch turned other commands away.
        default: return window->io->Write32(offset, transfer.DataDword());
    }
}

Refusal LinuxDriverDevice::Admit(Registration& registration, uint32_t base, uint32_t length,
                                 const std::optional<CardBar>& bar) {
    // The order is declaration, lock, then open, so ports are not opened while another
    // registration holds them. If the open fails, the lock stays in `registration` until the
    // caller discards it, which both callers do on a refusal.
    if (length == 0) return Refusal::NotDeclared;
    // The declaration is read at every registration: an edit by the
    // administrator counts from the next attach on.
    if (!bar && !ReadPortsConf(root).Declares(base, length)) return Refusal::NotDeclared;
    switch (registration.locks.Hold(base, length)) {
        case LockOutcome::Held: break;
        case LockOutcome::Taken: return Refusal::Taken;
        case LockOutcome::NoLockFile: return Refusal::NoLockFile;
    }
    std::unique_ptr<IoWindow> io = bar ? ports.OpenBar(bar->resourceFile, length) : ports.OpenPorts(base, length);
    if (!io) return Refusal::NoAccess;
    registration.windows.push_back(Window{base, length, std::move(io)});
    return Refusal::None;
}

Refusal LinuxDriverDevice::CheckRange(uint32_t base, uint32_t length, const std::optional<CardBar>& bar) {
    try {
        // `trial` dies on return, giving back its lock and window.
        Registration trial(root);
        return Admit(trial, base, length, bar);
    } catch (...) {
        return Refusal::NoAccess;
    }
}

bool LinuxDriverDevice::RegisterCard(HandleState& state, std::span<uint8_t> block) {
    bus::CardBlock card;
    if (!card.Load(block)) return false;
    auto registration = std::make_unique<Registration>(root);
    // For a check alone the loop is skipped and the answer carries card handle 0, the same as a
    // refusal.
    bool admitted = !card.CheckOnly();  // a check alone registers nothing
    // Stops at the first refused range, so a card is registered whole or not at all. Items that
    // are not I/O ranges are passed over.
    for (std::size_t i = 0; admitted && i < card.ItemCount(); ++i) {
        const bus::CardItem item = card.Item(i);
        if (item.type != bus::IoRangeItem) continue;
        // Base and length must both match. A part of a described BAR does not count as that BAR
        // and needs a port declaration instead.
        const auto described = std::find_if(state.describedBars.begin(), state.describedBars.end(),
                                            [&](const CardBar& b) { return b.base == item.base && b.length == item.length; });
        const std::optional<CardBar> bar =
            described != state.describedBars.end() ? std::optional<CardBar>(*described) : std::nullopt;
        admitted = Admit(*registration, item.base, item.length, bar) == Refusal::None;
    }
    if (!admitted) {
        card.SetCardHandle(0);  // the ranges held so far go with `registration`
    } else {
        std::lock_guard lock(mutex);
        registration->cardHandle = nextCardHandle++;
        // 0 means refused in the answer, so the counter skips it when it wraps: after 0xFFFFFFFF
        // comes 1.
        if (nextCardHandle == 0) nextCardHandle = 1;
        card.SetCardHandle(registration->cardHandle);
    }
    if (admitted) state.registrations.push_back(std::move(registration));
    card.Store(block);
    // True even when a range was refused; the caller learns that from card handle 0.
    return true;
}

bool LinuxDriverDevice::UnregisterCard(HandleState& state, std::span<uint8_t> block) {
    bus::CardBlock card;
    if (!card.Load(block)) return false;
    // Searches this handle's registrations alone, so a card handle obtained through another handle
    // is not found and the request fails.
    const auto it = std::find_if(state.registrations.begin(), state.registrations.end(),
                                 [&](const auto& r) { return r->cardHandle == card.CardHandle(); });
    if (it == state.registrations.end()) return false;
    state.registrations.erase(it);
    return true;
}

bool LinuxDriverDevice::ScanPciCards(std::span<uint8_t> block) const {
    bus::ScanBlock scan(0, 0);
    if (!scan.Load(block)) return false;
    std::size_t found = 0;
    for (const PciAddress& a : FindPciFunctions(root, scan.VendorId(), scan.DeviceId())) {
        if (found == bus::ScanBlock::MaxCards) break;
        if (a.domain != 0) continue;  // the block has no domain field
        // `found` advances only for stored cards, so skipped domains leave no gaps in the list.
        scan.SetCard(found++, bus::PciPlace{a.bus, a.slot, a.function});
    }
    scan.SetCardCount(found);
    scan.Store(block);
    return true;
}

std::vector<CardBar> LinuxDriverDevice::FamilyCardBars(const PciAddress& place) const {
    std::vector<CardBar> bars;
    const std::filesystem::path function = PciFunctionDirectory(root, place);
    if (place.domain != 0 || !IsFamilyCard(function)) return bars;
    for (const PciBar& bar : ReadPciBars(function)) {
        // An I/O BAR may end exactly at the end of the port space, but not beyond it.
        if (!bar.io || bar.start + bar.length > PortSpaceSize) continue;
        bars.push_back(CardBar{static_cast<uint32_t>(bar.start), static_cast<uint32_t>(bar.length),
                               PciBarFile(root, place, bar.index)});
    }
    return bars;
}

bool LinuxDriverDevice::DescribeCard(HandleState& state, std::span<uint8_t> block) const {
    bus::CardInfoBlock info(bus::PciPlace{});
    if (!info.Load(block)) return false;
    const PciAddress place = DomainZero(info.Place());
    bus::CardBlock description;
    std::size_t count = 0;
    for (const PciBar& bar : ReadPciBars(PciFunctionDirectory(root, place))) {
        if (count == bus::CardBlock::MaxItems) break;
        description.SetItem(count++, bus::CardItem{bar.io ? bus::IoRangeItem : MemoryRangeItem, 0,
                                                   static_cast<uint32_t>(bar.start), static_cast<uint32_t>(bar.length)});
    }
    description.SetItemCount(count);
    info.SetDescription(description);
    info.Store(block);
    // Only a family card's own I/O BARs may then be registered.
    for (CardBar& bar : FamilyCardBars(place)) {
        // Asking about the same card again adds nothing: a BAR is recognised by its resource file.
        const bool known = std::any_of(state.describedBars.begin(), state.describedBars.end(),
                                       [&](const CardBar& b) { return b.resourceFile == bar.resourceFile; });
        if (!known) state.describedBars.push_back(std::move(bar));
    }
    return true;
}

bool LinuxDriverDevice::ReadConfig(HandleState& state, std::span<uint8_t> block) const {
    bus::ConfigBlock config(bus::PciPlace{}, 0, 0, 0);
    if (!config.Load(block)) return false;
    bool done = false;
    // The length must be 1 to 4 and fit the announced buffer; the size test must precede
    // `first(length)`, which requires it.
    const uint32_t length = config.Length();
    // Configuration space is never written, whatever the block asks.
    if (config.IsRead() && length > 0 && length <= MaxConfigRead && config.BufferAddress() == AnnouncedBufferAddress &&
        state.announced.size() >= length) {
        done = ReadPciConfig(PciFunctionDirectory(root, DomainZero(config.Place())), config.Offset(),
                             state.announced.first(length));
    }
    config.SetResult(done ? ConfigDone : ConfigNotDone);
    config.Store(block);
    return true;
}

}  // namespace pelmora::platform::linuxhw
