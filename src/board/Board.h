// The abstract board: the state every board shares and the virtual
// operations through which the command set talks to a board without knowing
// how it is reached.
//
// A command is one transaction:
//   BeginCommand; optionally SelectModule/SelectChannel/SelectGroup;
//   PutByte for each command byte; ReceiveReply(n) for each reply of n bytes;
//   SendCommand; then the reply bytes are decoded in order at the reply
//   cursor (ReadBE16, ReadLE16, ReadWireFloat).
// Local-bus kinds move the bytes inside ReceiveReply and SendCommand; the
// network kind gathers everything into one datagram sent by SendCommand.
// Transfer failures only set bits in the fault word: decoding then yields
// whatever the reply buffer holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "src/board/ChannelRecord.h"
#include "src/board/CommandTables.h"
#include "src/platform/Deadline.h"

namespace pelmora {

class Board {
public:
    static constexpr std::size_t CommandBufferSize = 32;
    static constexpr std::size_t ReplyBufferSize = 1500;
    static constexpr std::size_t MaxChannels = 32;
    static constexpr int32_t DefaultIoNetTimeout = 10000;
    // Every wait for the board (a status bit, the end of a reset) gives up
    // once more than this has elapsed.
    static constexpr double StatusWaitSeconds = 1.0;

    Board(int16_t boardType, uint32_t address, int16_t channelCount, const SensorCodeTable& sensorCodes,
          const OpcodeTable& opcodes, int8_t moduleCount);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Virtual operations, in slot order.
    virtual ~Board();                                                    // 0
    virtual void SetCoefficients(int16_t channel, double c1, double c2, double c3);  // 1
    virtual void GetGageCal(int16_t channel, double& value, int16_t& word);         // 2
    virtual void SetGageCal(int16_t channel, double value, int16_t word);           // 3
    virtual void SetGageSpan(int16_t channel, int16_t span);                        // 4
    virtual void SetGageTare(int16_t channel);                                      // 5
    virtual void SetGageZero(int16_t channel);                                      // 6
    virtual bool ChkIoNetReset();                                                   // 7
    virtual int32_t GetIoNetTimeout();                                              // 8
    virtual void SetIoNetTimeout(int32_t timeout);                                  // 9
    virtual int16_t GetIoNetVersion();                                              // 10
    virtual int16_t GetProductID();                                                 // 11
    virtual void SetSensorType(int16_t channel, int16_t sensorType);                // 12
    virtual uint8_t ReadRegister(int16_t reg);                                      // 13
    virtual void WriteRegister(int16_t reg, uint8_t value);                         // 14
    virtual bool StatusBit5();                                                      // 15
    virtual void BeginCommand();                                                    // 16
    virtual void SendCommand();                                                     // 17
    virtual void ResetHardware();                                                   // 18
    virtual uint8_t ReadStatus();                                                   // 19
    virtual void ReceiveReply(int16_t count);                                       // 20
    virtual void SelectModule(int16_t module);                                      // 21
    virtual void SelectChannel(int16_t& channel);                                   // 22
    virtual void SelectGroup(int16_t& group);                                       // 23
    virtual void PutByte(uint8_t value);                                            // 24
    virtual void SleepMs(uint32_t ms) = 0;                                          // 25
    virtual double Now() = 0;                                                       // 26

    // Board state helpers.
    bool CheckChannel(int16_t channel) const { return channel >= 0 && channel < channelCount; }
    void InitChannelRecord(int16_t channel, int16_t sensorType);
    void SetFault(uint32_t bits) { faultFlags |= bits; }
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
    void Diagnostic(int16_t channel, uint8_t byte1, uint8_t byte2, int32_t replyLength, std::span<uint8_t> buffer);
    void ResetBoard();
    double Calibrate(int16_t channel, uint8_t mode, double value);

    // Wire formats: readers take bytes at the reply cursor, writers append
    // through PutByte.  A reader never leaves the reply buffer: past its end
    // it yields zero bytes.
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

    // Identity and state, as the exports and tests read them.
    uint32_t Address() const { return address; }
    int16_t BoardType() const { return boardType; }
    uint32_t FaultWord() const { return faultFlags; }
    uint16_t Modes() const { return statusWord; }
    int8_t ModuleCount() const { return moduleCount; }
    int16_t ChannelCount() const { return channelCount; }
    int16_t GroupCount() const { return groupCount; }
    const OpcodeTable& Opcodes() const { return *opcodes; }
    const SensorCodeTable& SensorCodes() const { return *sensorCodes; }
    const ChannelRecord& Channel(int16_t channel) const { return channels[static_cast<std::size_t>(channel)]; }

protected:
    // Polls `met()` on the board's time base for the status wait; true when
    // it held in time.
    template <class Condition>
    bool WaitFor(Condition&& met) {
        return platform::PollUntil(platform::Deadline(*this, StatusWaitSeconds), met);
    }
    // The product identity command of the standard set, shared by the
    // standard and the alternate command sets.
    int16_t QueryProductId();
    uint8_t Op(int entry) const { return (*opcodes)[static_cast<std::size_t>(entry)]; }
    ChannelRecord& Record(int16_t channel) { return channels[static_cast<std::size_t>(channel)]; }

    // Local-bus command gathering: append a byte (dropped once the buffer is
    // full), and the bytes gathered so far.
    void AppendCommandByte(uint8_t value);
    std::span<const uint8_t> PendingCommand() const { return {commandBuffer.data(), commandCursor}; }
    void ClearCommand() { commandCursor = 0; }
    // Stores one received byte at the reply cursor (dropped once full).
    void StoreReplyByte(uint8_t value);
    void RewindReply() { replyCursor = 0; }
    std::size_t ReplyCursor() const { return replyCursor; }
    // The whole reply buffer, for transports that receive a datagram into it.
    std::span<uint8_t> ReplyStorage() { return replyBuffer; }
    void SetReplyCursor(std::size_t position) { replyCursor = position < ReplyBufferSize ? position : ReplyBufferSize; }
    // The next reply byte, or 0 past the end of the buffer.  Inline: every
    // reading of every channel decodes through here.
    uint8_t TakeReplyByte() { return replyCursor < replyBuffer.size() ? replyBuffer[replyCursor++] : uint8_t{0}; }

    uint32_t address;
    int16_t boardType;
    uint32_t faultFlags = 0;
    uint16_t statusWord = 0;
    int32_t ioNetTimeout = DefaultIoNetTimeout;
    int8_t moduleCount;
    int16_t channelCount;
    int16_t groupCount;
    const SensorCodeTable* sensorCodes;
    const OpcodeTable* opcodes;
    std::array<ChannelRecord, MaxChannels> channels{};

private:
    std::array<uint8_t, CommandBufferSize> commandBuffer{};
    std::size_t commandCursor = 0;
    std::array<uint8_t, ReplyBufferSize> replyBuffer{};
    std::size_t replyCursor = 0;
};

}  // namespace pelmora
