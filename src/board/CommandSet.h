// The commands in which the three command sets differ.  Every other
// command is the same on every board (Board.h, CommonCommands.cpp).
//   StandardCommands: the common set alone; what the placeholder runs.
//   GageCommands:     the standard boards' sensor-type command with the
//                     strain-gage commands (port, PCI and IoNet kinds).
//   AltCommands:      the alternate set of types 540 to 543.
// A command set holds no state of its own: what it keeps between commands
// is in the board's state.  The board calls through its type's table.
#pragma once

#include <cstdint>

namespace pelmora {

class Board;

// One table per set, of the operations each set does in its own way.
struct CommandSet {
    void (*setSensorType)(Board& b, int16_t channel, int16_t sensorType);
    void (*setCoefficients)(Board& b, int16_t channel, double c1, double c2, double c3);
    void (*getGageCal)(Board& b, int16_t channel, double& value, int16_t& word);
    void (*setGageCal)(Board& b, int16_t channel, double value, int16_t word);
    void (*setGageSpan)(Board& b, int16_t channel, int16_t span);
    void (*setGageTare)(Board& b, int16_t channel);
    void (*setGageZero)(Board& b, int16_t channel);
};

extern const CommandSet StandardCommands;  // CommonCommands.cpp
extern const CommandSet GageCommands;      // GageCommands.cpp
extern const CommandSet AltCommands;       // AltCommands.cpp

// A set without gage calibration commands: the query answers 0.0 and 0,
// the write goes nowhere.
void NoGageCal(Board& b, int16_t channel, double& value, int16_t& word);
void NoGageCalWrite(Board& b, int16_t channel, double value, int16_t word);

}  // namespace pelmora
