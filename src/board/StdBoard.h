// Boards that speak the standard command set: the port, PCI and IoNet kinds.
// Adds the strain-gage commands, the product identity query and the
// sensor-type command to the common set.
#pragma once

#include "src/board/Board.h"

namespace pelmora {

class StdBoard : public Board {
public:
    using Board::Board;

    void SetCoefficients(int16_t channel, double c1, double c2, double c3) override;
    void GetGageCal(int16_t channel, double& value, int16_t& word) override;
    void SetGageCal(int16_t channel, double value, int16_t word) override;
    void SetGageSpan(int16_t channel, int16_t span) override;
    void SetGageTare(int16_t channel) override;
    void SetGageZero(int16_t channel) override;
    int16_t GetProductID() override;
    void SetSensorType(int16_t channel, int16_t sensorType) override;

private:
    // Sends opcode entry | channel for a channel-addressed gage command and
    // returns false (sending nothing) for a bad channel or unsupported entry.
    bool BeginChannelCommand(int16_t channel, int entry);
};

}  // namespace pelmora
