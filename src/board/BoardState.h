// What a board holds, shared by its command set and its transport: the
// fault word (transports add bits to it), the mode bits, the channel
// records, where the board was found, and the buffers of the command in
// progress.  The command set gathers command bytes and decodes the reply
// at the reply cursor; the transport moves the gathered bytes and stores
// what comes back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "src/board/ChannelRecord.h"

namespace pelmora {

class BoardState {
public:
    static constexpr std::size_t CommandBufferSize = 32;
    static constexpr std::size_t ReplyBufferSize = 1500;
    static constexpr std::size_t MaxChannels = 32;

    explicit BoardState(uint32_t boardAddress) : address(boardAddress) {}

    void SetFault(uint32_t bits) { faultFlags |= bits; }
    bool HasFault(uint32_t bits) const { return (faultFlags & bits) != 0; }
    void ClearFaults(uint32_t bits) { faultFlags &= ~bits; }

    // Command gathering: a byte beyond the buffer is dropped.
    void AppendCommandByte(uint8_t value) {
        if (commandCursor < commandBuffer.size()) commandBuffer[commandCursor++] = value;
    }
    std::span<const uint8_t> PendingCommand() const { return {commandBuffer.data(), commandCursor}; }
    void ClearCommand() { commandCursor = 0; }

    // The reply: stored and taken at the cursor, never past the buffer;
    // past its end a take yields 0.
    void StoreReplyByte(uint8_t value) {
        if (replyCursor < replyBuffer.size()) replyBuffer[replyCursor++] = value;
    }
    uint8_t TakeReplyByte() { return replyCursor < replyBuffer.size() ? replyBuffer[replyCursor++] : uint8_t{0}; }
    void RewindReply() { replyCursor = 0; }
    void SetReplyCursor(std::size_t position) {
        replyCursor = position < ReplyBufferSize ? position : ReplyBufferSize;
    }
    // The whole reply buffer, for transports that receive a datagram into it.
    std::span<uint8_t> ReplyStorage() { return replyBuffer; }

    uint32_t address;  // as given, or where discovery found the board
    uint32_t faultFlags = 0;
    uint16_t statusWord = 0;
    std::array<ChannelRecord, MaxChannels> channels{};
    double zeroReading = 0.0;  // alternate command set: the reading the last SetGageZero took

private:
    std::array<uint8_t, CommandBufferSize> commandBuffer{};
    std::size_t commandCursor = 0;
    std::array<uint8_t, ReplyBufferSize> replyBuffer{};
    std::size_t replyCursor = 0;
};

}  // namespace pelmora
