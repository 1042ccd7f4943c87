// What the simulated board does with each whole command: readings and
// identity answers from the bench settings, set-up commands stored so that
// tests can read back what arrived.
#include "sim/firmware/BoardFirmware.h"

namespace pelmora::sim {

namespace {

constexpr uint8_t CalibrateWordMode = 3;  // answers a 16-bit word, low byte first

// Functions of the extended command (its second byte).
constexpr uint8_t ProductIdFunction = 0x04;
constexpr uint8_t FirmwareVersionFunction = 0x05;
constexpr uint8_t HiSpeedFunction = 0x08;

// A set-sensor-type command with its three 16-bit parameters.
constexpr std::size_t ParameterisedSensorCommand = 8;

// The bytes widen to int before the shift, so no bits are lost: 01 2C gives 300. Both bytes must
// lie inside the span, since nothing here checks it.
uint16_t BE16At(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

uint16_t LE16At(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at + 1] << 8 | bytes[at]);
}

FirmwareFloatBytes FloatAt(std::span<const uint8_t> bytes, std::size_t at) {
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

}  // namespace

void BoardFirmware::PushBE16(uint16_t v) {
    reply.push_back(static_cast<uint8_t>(v >> 8));
    reply.push_back(static_cast<uint8_t>(v & 0xFF));
}

void BoardFirmware::PushLE16(uint16_t v) {
    reply.push_back(static_cast<uint8_t>(v & 0xFF));
    reply.push_back(static_cast<uint8_t>(v >> 8));
}

// Carries out one whole command. The first byte must decode on this board, because the result of
// Decode is used without a test, and the cases index the remaining bytes on the strength of the
// command's length. Commands that answer append to reply; the others only change stored state.
void BoardFirmware::Interpret(std::span<const uint8_t> command) {
    log.emplace_back(command.begin(), command.end());
    if (settings.commandWatcher) settings.commandWatcher(command);
    ++commandsReceived;
    const DecodedOpcode op = *commandSet.Decode(command[0]);
    const std::size_t n = op.number;
    // For a group command n is a group number, so ch is then not that command's target; only the
    // channel cases use it.
    ChannelSetup& ch = setup[n];
    const std::size_t replyBefore = reply.size();

    switch (op.command) {
        case FirmwareCommand::ReadChannel: {
            std::array<int16_t, 1> count{};
            Sample(static_cast<int>(n), count);
            PushBE16(static_cast<uint16_t>(count[0]));
            break;
        }
        case FirmwareCommand::ReadGroup: {
            std::array<int16_t, 8> counts{};
            // Group n covers channels 8n to 8n + 7, so group 2 samples 16 to 23 in a single call
            // and sends 16 bytes.
            Sample(static_cast<int>(8 * n), counts);
            for (int16_t c : counts) PushBE16(static_cast<uint16_t>(c));
            break;
        }
        case FirmwareCommand::AmbientTemp:
            // The cast keeps the two's complement bits, so -15 tenths goes out as FF F1.
            PushBE16(static_cast<uint16_t>(settings.ambientTenths[n]));
            break;
        case FirmwareCommand::SetSensorType:
            ch.sensorCode = command[1];
            // An unknown code is counted but still stored, so a test can see exactly what arrived.
            if (!commandSet.KnowsSensorCode(command[1])) ++counters.unknownSensorCodes;
            ch.hasSensorParams = command.size() == ParameterisedSensorCommand;
            // Cleared first, so that a two-byte command leaves no parameters behind from an
            // earlier eight-byte one.
            ch.sensorParams = {};
            if (ch.hasSensorParams) {
                for (std::size_t i = 0; i < 3; ++i) ch.sensorParams[i] = static_cast<int16_t>(BE16At(command, 2 + 2 * i));
            }
            break;
        case FirmwareCommand::FailMode:
            failMasks[n] = command[1];
            break;
        case FirmwareCommand::GageTare:
            ++ch.tareCount;
            // Only the three-byte form carries a value. The one-byte form raises the count and
            // leaves the last tareValue standing.
            if (command.size() == 3) ch.tareValue = static_cast<int16_t>(BE16At(command, 1));
            break;
        case FirmwareCommand::GageZero:
            ++ch.zeroCount;
            break;
        case FirmwareCommand::GageSpan:
            ch.span = static_cast<int16_t>(BE16At(command, 1));
            break;
        case FirmwareCommand::Filter:
            ch.filter = command[1];
            break;
        case FirmwareCommand::Coefficients:
            // The three floats start at bytes 1, 5 and 9 of the 13-byte command.
            for (std::size_t i = 0; i < 3; ++i) ch.coefficients[i] = FirmwareFloatValue(FloatAt(command, 1 + 4 * i));
            break;
        case FirmwareCommand::Reject50Hz:
            modes.reject50Hz = true;
            break;
        case FirmwareCommand::LowPowerOn:
            modes.lowPower = true;
            break;
        case FirmwareCommand::LowPowerOff:
            modes.lowPower = false;
            break;
        case FirmwareCommand::GetGageCal: {
            const GageCalRecord& cal = settings.gageCal[n];
            // The stored float bytes go out as they are, without a trip through double, so a
            // record written by SetGageCal reads back bit for bit. The word follows, making six
            // bytes.
            reply.insert(reply.end(), cal.value.begin(), cal.value.end());
            PushLE16(cal.word);
            break;
        }
        case FirmwareCommand::SetGageCal:
            // With writing disabled the command is still consumed and logged; only the store is
            // skipped, and there is no reply in either case.
            if (settings.gageCalWritable) settings.gageCal[n] = GageCalRecord{FloatAt(command, 1), LE16At(command, 5)};
            break;
        case FirmwareCommand::Calibrate: {
            // Recorded before the answer is made, because the echo below takes its count from
            // here.
            lastCalibrate = CalibrateRequest{static_cast<int>(n), command[1], static_cast<int16_t>(BE16At(command, 2))};
            const std::optional<CalibrateAnswer>& fixed = settings.calibrateAnswer;
            // With no fixed answer a count of 300, received as 01 2C, comes back as 2C 01 in word
            // mode and as the float 00 00 16 89 in the other modes.
            if (command[1] == CalibrateWordMode) {
                PushLE16(static_cast<uint16_t>(fixed ? fixed->word : lastCalibrate.count));
            } else {
                const FirmwareFloatBytes f = ToFirmwareFloat(fixed ? fixed->value : lastCalibrate.count);
                reply.insert(reply.end(), f.begin(), f.end());
            }
            break;
        }
        case FirmwareCommand::Extended:
            switch (command[1]) {
                case ProductIdFunction: PushBE16(static_cast<uint16_t>(settings.productId)); break;
                case FirmwareVersionFunction: PushBE16(static_cast<uint16_t>(settings.firmwareVersion)); break;
                case HiSpeedFunction: modes.hiSpeed = true; break;
                // Any other function is recorded with its channel and parameter and answered with
                // the bytes the bench set for it. An empty entry produces no reply.
                default: {
                    lastDiagnostic = DiagnosticRequest{static_cast<int>(n), command[1], command[2]};
                    const std::vector<uint8_t>& bytes = settings.diagnosticReplies[command[1]];
                    reply.insert(reply.end(), bytes.begin(), bytes.end());
                    break;
                }
            }
            break;
    }
    // Comparing sizes catches each case that answered without marking them one by one. A command
    // that added nothing leaves the current hold alone, and a new reply sets the hold afresh
    // instead of adding to it.
    if (reply.size() > replyBefore) replyHold = settings.replyDelay;
}

}  // namespace pelmora::sim
