// What a simulated unit does with one datagram it receives, as a bench's
// fault schedule decides it: answer (perhaps late), run the request but
// lose the reply, or not take the datagram at all; and whether the unit
// restarts (its modules reset, the next ResetCheck answers 1) before it
// looks at the datagram.
#pragma once

#include <cstdint>

namespace pelmora::sim {

struct UnitAction {
    enum class Reply : uint8_t {
        Answer,  // run the request and send the reply
        Drop,    // run the request; the reply is lost
        Silent,  // the unit takes no notice of the datagram
    };
    Reply reply = Reply::Answer;
    uint32_t delayMs = 0;  // before an answer is sent
    bool restart = false;  // before anything else
};

}  // namespace pelmora::sim
