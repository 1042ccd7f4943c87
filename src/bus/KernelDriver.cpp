#include "bus/KernelDriver.h"

namespace pelmora::bus {

uint8_t KernelDriver::InByte(uint32_t port) {
    TransferBlock block(ReadByteCommand, port);
    if (!device.Control(TransferRequest, block.Bytes())) return 0x00;
    return block.DataByte();
}

void KernelDriver::OutByte(uint32_t port, uint8_t value) {
    TransferBlock block(WriteByteCommand, port);
    block.SetDataByte(value);
    device.Control(TransferRequest, block.Bytes());
}

void KernelDriver::OutDword(uint32_t port, uint32_t value) {
    TransferBlock block(WriteDwordCommand, port);
    block.SetDataDword(value);
    device.Control(TransferRequest, block.Bytes());
}

void KernelDriver::RegisterCard(CardBlock& card) { device.Control(RegisterCardRequest, card.Bytes()); }

void KernelDriver::UnregisterCard(CardBlock& card) { device.Control(UnregisterCardRequest, card.Bytes()); }

std::vector<PciPlace> KernelDriver::ScanPciCards(uint32_t vendorId, uint32_t deviceId) {
    ScanBlock block(vendorId, deviceId);
    device.Control(ScanPciCardsRequest, block.Bytes());
    std::vector<PciPlace> cards;
    cards.reserve(block.CardCount());
    for (std::size_t i = 0; i < block.CardCount(); ++i) cards.push_back(block.Card(i));
    return cards;
}

void KernelDriver::GetPciCardInfo(const PciPlace& place, CardBlock& card) {
    CardInfoBlock block(place);
    device.Control(PciCardInfoRequest, block.Bytes());
    card.SetDescription(block.Description());
}

bool KernelDriver::ReadPciConfig(const PciPlace& place, uint32_t offset, std::array<uint8_t, 4>& out) {
    out.fill(0);
    ConfigBlock block(place, device.BufferAddress(out), offset, static_cast<uint32_t>(out.size()));
    device.Control(PciConfigRequest, block.Bytes());
    return block.Result() == 0;
}

}  // namespace pelmora::bus
