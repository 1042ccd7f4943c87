#include "src/bus/KernelDriver.h"

namespace pelmora::bus {

KernelDriver::KernelDriver(platform::DriverDevice& d) : device(d) { open = device.Open(handle); }

KernelDriver::~KernelDriver() {
    if (open) device.Close(handle);
}

bool KernelDriver::Request(uint32_t code, std::span<uint8_t> block) {
    // Without an open handle the device is not called at all, so the methods below need no check
    // of their own before a request.
    return open && device.Control(handle, code, block);
}

uint8_t KernelDriver::InByte(uint32_t port) {
    TransferBlock block(ReadByteCommand, port);
    if (!Request(TransferRequest, block.Bytes())) return 0x00;
    return block.DataByte();
}

void KernelDriver::OutByte(uint32_t port, uint8_t value) {
    TransferBlock block(WriteByteCommand, port);
    block.SetDataByte(value);
    Request(TransferRequest, block.Bytes());
}

void KernelDriver::OutDword(uint32_t port, uint32_t value) {
    TransferBlock block(WriteDwordCommand, port);
    block.SetDataDword(value);
    Request(TransferRequest, block.Bytes());
}

void KernelDriver::RegisterCard(CardBlock& card) { Request(RegisterCardRequest, card.Bytes()); }

void KernelDriver::UnregisterCard(CardBlock& card) { Request(UnregisterCardRequest, card.Bytes()); }

PciCardList KernelDriver::ScanPciCards(uint32_t vendorId, uint32_t deviceId) {
    ScanBlock block(vendorId, deviceId);
    Request(ScanPciCardsRequest, block.Bytes());
    PciCardList list;
    // The count starts at 0 in the new block, so a scan that writes no answer gives an empty list.
    list.count = block.CardCount();
    for (std::size_t i = 0; i < list.count; ++i) list.places[i] = block.Card(i);
    return list;
}

void KernelDriver::GetPciCardInfo(const PciPlace& place, CardBlock& card) {
    CardInfoBlock block(place);
    Request(PciCardInfoRequest, block.Bytes());
    // If no answer was written, this copies zeros, and the card ends up with no items rather than
    // those of an earlier candidate.
    card.SetDescription(block.Description());
}

bool KernelDriver::ReadPciConfig(const PciPlace& place, uint32_t offset, std::array<uint8_t, 4>& out) {
    // Cleared first, so no bytes of an earlier read can pass for this card's ids.
    out.fill(0);
    const uint32_t bufferAddress = open ? device.BufferAddress(handle, out) : 0;
    ConfigBlock block(place, bufferAddress, offset, static_cast<uint32_t>(out.size()));
    Request(PciConfigRequest, block.Bytes());
    return block.Result() == 0;
}

}  // namespace pelmora::bus
