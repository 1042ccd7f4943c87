// A board: its state, the command set of its type, and the transport that
// carries its bytes.  The common commands are here and in
// CommonCommands.cpp; the commands in which the sets differ go to the
// type's command set (CommandSet.h); the bytes go to the transport
// (Transport.h) and nowhere else.
//
// A command is built here as one transaction (Transport.h), then decoded in
// order at the reply cursor (ReadBE16, ReadLE16, ReadWireFloat).  Transfer
// failures only set bits in the fault word: decoding then yields whatever
// the reply buffer holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "src/board/BoardState.h"
#include "src/board/BoardTypes.h"
#include "src/board/ChannelRecord.h"
#include "src/board/CommandSet.h"
#include "src/board/CommandTables.h"
#include "src/board/Transport.h"
#include "src/platform/PlatformMemory.h"

namespace pelmora {

class Board {
public:
    static constexpr std::size_t MaxChannels = BoardState::MaxChannels;

    // A board of the type `row` at `address`, on `host`'s clock, moving its
    // bytes through `link` (which must outlive the board unless the board
    // owns it: see Own).
    Board(const BoardTypeInfo& row, uint32_t address, platform::Platform& host, Transport& link);
    virtual ~Board();
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // From now on the board moves its bytes through `link` and destroys it
    // with itself.
    void Own(platform::PlatformPtr<Transport> link);
    // The state the board's transport is made for.
    BoardState& State() { return state; }

    // Board state helpers.
    bool CheckChannel(int16_t channel) const { return channel >= 0 && channel < channelCount; }
    void InitChannelRecord(int16_t channel, int16_t sensorType);
    void SetFault(uint32_t bits) { state.SetFault(bits); }
    void ResetState();
    uint16_t GetStatusFlags();

    // The common command set (the same on every board).
    void ReadAllChannels();
    void GetAllSensors(std::span<double> values);
    void ReadAllRaw(std::span<int16_t> values);
    int16_t ReadRawChannel(int16_t channel);
    double GetSensorData(int16_t channel);
    double GetAmbientTemp(int16_t group);
    void SetFilter(int16_t channel, uint8_t filter);
    void SetFailMode(int16_t channel, bool failOn);
    void SetReject50Hz();
    void SetHiSpeedMode();
    void SetLoPwrStandby(bool on);
    int16_t GetFWVersion();
    int16_t GetProductID();
    void Diagnostic(int16_t channel, uint8_t byte1, uint8_t byte2, int32_t replyLength, std::span<uint8_t> buffer);
    void ResetBoard();
    double Calibrate(int16_t channel, uint8_t mode, double value);
    // The product identity command of the standard set (the alternate set
    // has the same one).
    int16_t QueryProductId();

    // The commands of the type's own set.
    void SetSensorType(int16_t channel, int16_t sensorType) { commands->setSensorType(*this, channel, sensorType); }
    void SetCoefficients(int16_t channel, double c1, double c2, double c3) {
        commands->setCoefficients(*this, channel, c1, c2, c3);
    }
    void GetGageCal(int16_t channel, double& value, int16_t& word) {
        commands->getGageCal(*this, channel, value, word);
    }
    void SetGageCal(int16_t channel, double value, int16_t word) { commands->setGageCal(*this, channel, value, word); }
    void SetGageSpan(int16_t channel, int16_t span) { commands->setGageSpan(*this, channel, span); }
    void SetGageTare(int16_t channel) { commands->setGageTare(*this, channel); }
    void SetGageZero(int16_t channel) { commands->setGageZero(*this, channel); }

    // Registers and the network unit, straight through the transport.
    uint8_t ReadRegister(int16_t reg) { return transport->ReadRegister(reg); }
    void WriteRegister(int16_t reg, uint8_t value) { transport->WriteRegister(reg, value); }
    // True once after the unit restarted; the board's state is then reset.
    bool ChkIoNetReset();
    void SetIoNetTimeout(int32_t timeout) { transport->SetUnitTimeout(timeout); }
    int16_t GetIoNetVersion() { return transport->UnitVersion(); }

    // One transaction's steps (Transport.h).
    void BeginCommand() {
        state.ClearCommand();
        state.RewindReply();
        transport->Begin();
    }
    void SelectModule(int16_t module) { transport->Select(Route::Module, module); }
    void SelectChannel(int16_t& channel) { transport->Select(Route::Channel, channel); }
    void SelectGroup(int16_t& group) { transport->Select(Route::Group, group); }
    void PutByte(uint8_t value) { transport->Put(value); }
    void ReceiveReply(int16_t count) { transport->Receive(count); }
    void SendCommand() { transport->Send(); }
    uint8_t ReadStatus() { return transport->ReadStatus(); }
    void ResetHardware() { transport->Reset(); }

    // Wire formats: readers take bytes at the reply cursor, writers append
    // through PutByte.  A reader never leaves the reply buffer: past its end
    // it yields zero bytes.  The 16-bit readers are inline: every reading of
    // every channel decodes through one of them.
    uint8_t TakeReplyByte() { return state.TakeReplyByte(); }
    uint16_t ReadBE16() {
        const uint8_t high = TakeReplyByte();
        const uint8_t low = TakeReplyByte();
        return static_cast<uint16_t>(high << 8 | low);
    }
    uint16_t ReadLE16() {
        const uint8_t low = TakeReplyByte();
        const uint8_t high = TakeReplyByte();
        return static_cast<uint16_t>(high << 8 | low);
    }
    double ReadWireFloat();
    void WriteBE16(uint16_t v);
    void WriteLE16(uint16_t v);
    void WriteWireFloat(double x);

    // Identity, tables and state, as the exports, command sets and tests
    // read them.
    uint32_t Address() const { return state.address; }
    int16_t BoardType() const { return type.typeCode; }
    uint32_t FaultWord() const { return state.faultFlags; }
    uint16_t Modes() const { return state.statusWord; }
    int8_t ModuleCount() const { return type.moduleCount; }
    int16_t ChannelCount() const { return channelCount; }
    int16_t GroupCount() const { return groupCount; }
    const OpcodeTable& Opcodes() const { return *type.opcodes; }
    const SensorCodeTable& SensorCodes() const { return *type.sensorCodes; }
    const ChannelRecord& Channel(int16_t channel) const { return state.channels[static_cast<std::size_t>(channel)]; }
    ChannelRecord& Record(int16_t channel) { return state.channels[static_cast<std::size_t>(channel)]; }
    uint8_t Op(int entry) const { return (*type.opcodes)[static_cast<std::size_t>(entry)]; }
    // The clock of the command set's own pauses.
    platform::Platform& Host() { return host; }

protected:
    BoardState state;

private:
    BoardTypeInfo type;
    int16_t channelCount;
    int16_t groupCount;
    const CommandSet* commands;
    platform::Platform& host;
    Transport* transport;
    platform::PlatformPtr<Transport> owned;
};

}  // namespace pelmora
