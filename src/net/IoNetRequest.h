// The request datagram being built: the sequence number slot, the
// preamble, then the sub-commands a command appends.  Appending never
// writes past the 1500-byte datagram: a request that would not fit is
// marked overflowed and must not be sent, since the unit would run a cut
// chain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "src/net/IoNetProtocol.h"

namespace pelmora::net {

class IoNetRequest {
public:
    // Starts a new request: cursor after the sequence slot, the preamble
    // with its fixed operand appended.
    void Open();
    void SetSequence(uint16_t sequence);

    void AppendWaitPort(uint16_t port, uint8_t mask);
    void AppendReadPort(uint16_t port);
    void AppendWritePort(uint16_t port, uint8_t value);
    void AppendRepeatBegin(uint16_t count);
    void AppendRepeatEnd();
    void AppendSetTimeout(uint32_t value24);
    void AppendUnitVersion();
    void AppendResetCheck();

    bool Overflowed() const { return overflowed; }
    // From the sequence number up to the cursor.
    std::span<const uint8_t> Bytes() const { return {buffer.data(), cursor}; }

private:
    // A sub-command goes in whole or not at all.
    template <std::size_t N>
    void Append(const std::array<uint8_t, N>& bytes) {
        if (overflowed || N > buffer.size() - cursor) {
            overflowed = true;
            return;
        }
        std::memcpy(buffer.data() + cursor, bytes.data(), N);
        cursor += N;
    }

    std::array<uint8_t, MaxDatagram> buffer{};
    std::size_t cursor = SequenceBytes;
    bool overflowed = false;
};

}  // namespace pelmora::net
