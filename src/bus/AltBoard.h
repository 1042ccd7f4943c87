// Boards of types 540 to 543: the port handshake with the alternate command
// set.  They set a channel up differently from the standard boards: the
// set-sensor-type command carries three 16-bit parameters for the gage
// type 26 (gain multiplier, gain mantissa, bridge constant 350) and for
// the coefficient type 30 (the three coefficients), the tare command
// carries a 16-bit value, and there are no gage calibration, zero or span
// commands: the library keeps the zero reading and computes the span's gain.
#pragma once

#include "src/board/Board.h"
#include "src/bus/PortTransport.h"

namespace pelmora::bus {

class AltBoard final : public PortTransport<Board> {
public:
    using PortTransport::PortTransport;

    void SetCoefficients(int16_t channel, double c1, double c2, double c3) override;
    void SetGageSpan(int16_t channel, int16_t span) override;
    void SetGageTare(int16_t channel) override;
    void SetGageZero(int16_t channel) override;
    int16_t GetProductID() override { return QueryProductId(); }
    void SetSensorType(int16_t channel, int16_t sensorType) override;

private:
    // Starts the set-sensor-type command of `channel` with `code`.
    void BeginSensorCommand(int16_t channel, uint8_t code);

    // The reading that the last SetGageZero took, shared by all channels.
    double zeroReading = 0.0;
};

}  // namespace pelmora::bus
