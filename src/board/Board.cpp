#include "src/board/Board.h"

#include "src/board/FaultFlags.h"
#include "src/convert/SensorTypeTable.h"

namespace pelmora {

namespace {
// More channels than records would let channel numbers index past them.
int16_t ChannelsKept(int16_t count) {
    if (count < 0) return 0;
    if (count > static_cast<int16_t>(BoardState::MaxChannels)) return static_cast<int16_t>(BoardState::MaxChannels);
    return count;
}
}  // namespace

Board::Board(const BoardTypeInfo& row, uint32_t address, platform::Platform& clock, Transport& link)
    : state(address),
      type(row),
      channelCount(ChannelsKept(row.channelCount)),
      groupCount(static_cast<int16_t>(channelCount >> 3)),
      commands(row.commands),
      host(clock),
      transport(&link) {
    ResetState();
}

Board::~Board() = default;

void Board::Own(platform::PlatformPtr<Transport> link) {
    transport = link.get();
    owned = std::move(link);
}

void Board::InitChannelRecord(int16_t channel, int16_t sensorType) {
    // A negative sensor type, or a channel CheckChannel refuses, returns before the record is
    // touched.
    if (!CheckChannel(channel) || sensorType < 0) return;
    Record(channel).sensorType = sensorType;
}

void Board::ResetState() {
    state.ClearFaults(FaultFlags::TransferFaults);
    state.statusWord = 0;
    for (int16_t ch = 0; ch < channelCount; ++ch) InitChannelRecord(ch, DefaultSensorType);
}

uint16_t Board::GetStatusFlags() { return static_cast<uint16_t>(ReadStatus() | state.statusWord); }

bool Board::ChkIoNetReset() {
    if (!transport->UnitRestarted()) return false;
    ResetState();
    return true;
}

int16_t Board::GetProductID() {
    switch (type.identity) {
        case ProductIdentity::None: return 0;
        case ProductIdentity::Queried: return QueryProductId();
        case ProductIdentity::TypeCode: return type.typeCode;
    }
    return 0;
}

}  // namespace pelmora
