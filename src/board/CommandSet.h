// The commands in which the three command sets differ.  Every other
// command is the same on every board (Board.h, CommonCommands.cpp).
//   StandardCommands: the common set alone; what the placeholder runs.
//   GageCommands:     the standard boards' sensor-type command with the
//                     strain-gage commands (port, PCI and IoNet kinds).
//   AltCommands:      the alternate set of types 540 to 543.
// A command set holds no state of its own: what it keeps between commands
// is in the board's state.
#pragma once

#include <cstdint>

namespace pelmora {

class Board;

class CommandSet {
public:
    virtual ~CommandSet() = default;
    virtual void SetSensorType(Board& b, int16_t channel, int16_t sensorType) const = 0;
    virtual void SetCoefficients(Board& b, int16_t channel, double c1, double c2, double c3) const = 0;
    virtual void GetGageCal(Board& b, int16_t channel, double& value, int16_t& word) const = 0;
    virtual void SetGageCal(Board& b, int16_t channel, double value, int16_t word) const = 0;
    virtual void SetGageSpan(Board& b, int16_t channel, int16_t span) const = 0;
    virtual void SetGageTare(Board& b, int16_t channel) const = 0;
    virtual void SetGageZero(Board& b, int16_t channel) const = 0;
};

// The common set alone: none of these commands exists; GetGageCal answers 0.
class StandardCommandSet final : public CommandSet {
public:
    void SetSensorType(Board&, int16_t, int16_t) const override {}
    void SetCoefficients(Board&, int16_t, double, double, double) const override {}
    void GetGageCal(Board&, int16_t, double& value, int16_t& word) const override {
        value = 0.0;
        word = 0;
    }
    void SetGageCal(Board&, int16_t, double, int16_t) const override {}
    void SetGageSpan(Board&, int16_t, int16_t) const override {}
    void SetGageTare(Board&, int16_t) const override {}
    void SetGageZero(Board&, int16_t) const override {}
};

// GageCommands.cpp.
class GageCommandSet final : public CommandSet {
public:
    void SetSensorType(Board& b, int16_t channel, int16_t sensorType) const override;
    void SetCoefficients(Board& b, int16_t channel, double c1, double c2, double c3) const override;
    void GetGageCal(Board& b, int16_t channel, double& value, int16_t& word) const override;
    void SetGageCal(Board& b, int16_t channel, double value, int16_t word) const override;
    void SetGageSpan(Board& b, int16_t channel, int16_t span) const override;
    void SetGageTare(Board& b, int16_t channel) const override;
    void SetGageZero(Board& b, int16_t channel) const override;
};

// AltCommands.cpp.
class AltCommandSet final : public CommandSet {
public:
    void SetSensorType(Board& b, int16_t channel, int16_t sensorType) const override;
    void SetCoefficients(Board& b, int16_t channel, double c1, double c2, double c3) const override;
    void GetGageCal(Board& b, int16_t channel, double& value, int16_t& word) const override;
    void SetGageCal(Board& b, int16_t channel, double value, int16_t word) const override;
    void SetGageSpan(Board& b, int16_t channel, int16_t span) const override;
    void SetGageTare(Board& b, int16_t channel) const override;
    void SetGageZero(Board& b, int16_t channel) const override;
};

// One of each, for the type rows (the standard set in CommonCommands.cpp).
extern const StandardCommandSet StandardCommands;
extern const GageCommandSet GageCommands;
extern const AltCommandSet AltCommands;

}  // namespace pelmora
