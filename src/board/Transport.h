// The one interface between a board's command set and the way its bytes
// reach the board: the port handshake and the PCI mailbox (src/bus/), IoNet
// datagrams (src/net/), and the null transport of the placeholders.
//
// A command is one transaction:
//   Begin; Select as the command needs; Put for each command byte;
//   Receive(n) for each reply of n bytes; Send.
// then the command set decodes the reply from the board state's reply
// buffer.  A transport moves bytes and nothing else: it builds no command
// and decodes no reply.  It holds the board state it was made for and
// reports trouble only by bits of its fault word; after a failed transfer
// the reply buffer holds whatever it holds and decodes as such.  Every wait
// reads the clock of the platform the transport was made on and ends by
// the Deadline rule (more than the limit elapsed).
//
// Like libusb's backend operations, each operation below states what it
// returns, what it may block on and for how long, and which fault bits it
// may set.  Operations marked "unit" exist only where the board sits behind
// a network unit; the defaults here are what every other transport answers.
#pragma once

#include <cstdint>

namespace pelmora {

// Every wait for the board (a status bit, the end of a reset) gives up
// once more than this has elapsed.
inline constexpr int64_t StatusWaitMs = 1000;

enum class Route : uint8_t { Module, Channel, Group };

class Transport {
public:
    virtual ~Transport() = default;

    // Opens a command: the board has emptied the command buffer and
    // rewound the reply cursor.  Never blocks, sets no fault.
    virtual void Begin() {}

    // Addresses the bytes that follow to the module that holds module,
    // channel or group `number`, and turns `number` into its number within
    // that module (what the command byte carries).  A number that belongs
    // to no module makes the whole command go nowhere.  Never blocks, sets
    // no fault.  A transport of one module leaves everything as it is.
    virtual void Select(Route /*what*/, int16_t& /*number*/) {}

    // Appends one command byte.  Never blocks, sets no fault.
    virtual void Put(uint8_t value) = 0;

    // Asks for `count` reply bytes after the bytes put so far; a local bus
    // moves the pending bytes and the reply now.  Blocks up to 1 s per wait
    // for a status bit (ready to take a byte, reply waiting); sets
    // CommandFault or ReplyFault when one does not show.
    virtual void Receive(int16_t count) = 0;

    // Ends the command: moves what is still pending and rewinds the reply
    // cursor to the first reply byte.  A local bus blocks up to 1 s per
    // status wait (CommandFault); a network unit blocks up to 0.2 s for the
    // socket and 0.2 s per try for the reply, three tries (NetFault).
    virtual void Send() = 0;

    // The board's status byte as GetStatusFlags reports it.  A local bus
    // reads it at once; a network unit asks its modules (as Send blocks).
    virtual uint8_t ReadStatus() = 0;

    // The board's hardware reset and the check that it came back ready:
    // blocks up to 1 s for the busy bit to clear (a network unit: two
    // attempts, a 1 s pause between).  Sets ResetFault, ReplyFault,
    // CommandFault as the board shows after it.
    virtual void Reset() = 0;

    // One register of the board's I/O space (DiagFunc3/4): the byte read,
    // 0 where the transport has no register access.  A local bus never
    // blocks; a network unit blocks as Send.
    virtual uint8_t ReadRegister(int16_t reg) = 0;
    virtual void WriteRegister(int16_t reg, uint8_t value) = 0;

    // Unit: true once after the unit restarted.  Blocks as Send.
    virtual bool UnitRestarted() { return false; }
    // Unit: sets the unit's wait limit (24 bits).  Blocks as Send.
    virtual void SetUnitTimeout(int32_t /*timeout*/) {}
    // Unit: the unit's firmware version.  Blocks as Send.
    virtual int16_t UnitVersion() { return 0; }
};

}  // namespace pelmora
