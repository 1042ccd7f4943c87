// The handshake side of the simulated board: status bits, the data and
// control ports, the mailbox entry and the bench settings.  What each
// command does is in BoardFirmwareCommands.cpp.
#include "sim/firmware/BoardFirmware.h"

#include <stdexcept>
#include <utility>

namespace pelmora::sim {

namespace {

// Bits of the status byte.
constexpr uint8_t ReadyBit = 0x80;         // takes a command byte
constexpr uint8_t ReplyWaitingBit = 0x40;  // a reply byte waits on the data port
constexpr uint8_t Bit5 = 0x20;             // a bench setting, no meaning to the command set
constexpr uint8_t ResetBusyBit = 0x10;     // a reset is running
constexpr uint8_t LowStatusBits = 0x0F;

// Turns an unknown type code into an exception, so constructing a board of that type fails before
// any model data is used.
const FirmwareModel& ModelOf(int16_t typeCode) {
    const FirmwareModel* model = FindFirmwareModel(typeCode);
    if (model == nullptr) throw std::invalid_argument("BoardFirmware: no board has this type code");
    return *model;
}

int16_t ClampChannels(int16_t n) {
    constexpr auto most = static_cast<int16_t>(MaxFirmwareChannels);
    if (n < 0) return 0;
    return n > most ? most : n;
}

// One status read passes: a finite hold shrinks, Forever stays.
void Consume(uint32_t& hold) {
    if (hold > 0 && hold != BoardFirmware::Forever) --hold;
}

}  // namespace

// Uses the channel count of the model; the other constructor lets a bench choose a different one.
BoardFirmware::BoardFirmware(int16_t type) : BoardFirmware(type, ModelOf(type).channelCount) {}

BoardFirmware::BoardFirmware(int16_t type, int16_t channels)
    : typeCode(type),
      channelCount(ClampChannels(channels)),
      groupCount(static_cast<int16_t>(channelCount >> 3)),
      defaultSensorCode((*ModelOf(type).sensorCodes)[PowerOnSensorType]),
      commandSet(ModelOf(type), channelCount) {
    settings.productId = type;
    PowerOnState();
}

// Does not look at Absent, so callers test that first. The caller also holds the mutex.
bool BoardFirmware::Ready() const {
    return resetRemaining == 0 && Fault() != FirmwareFault::SlowReady && readyHold == 0;
}

// Replies can be queued and still hidden, by a running reset, a slow-reply fault or a hold that
// has not run out.
bool BoardFirmware::ReplyVisible() const {
    return resetRemaining == 0 && !reply.empty() && Fault() != FirmwareFault::SlowReply && replyHold == 0;
}

uint8_t BoardFirmware::ReadStatus() {
    std::lock_guard lock(mutex);
    FollowSchedule();
    ++counters.statusReads;
    if (Absent()) return AbsentValue();
    auto status = static_cast<uint8_t>((settings.statusBit5 ? Bit5 : 0) | (settings.statusLowBits & LowStatusBits));
    if (resetRemaining > 0) {
        Consume(resetRemaining);
        return static_cast<uint8_t>(status | ResetBusyBit);
    }
    if (Ready()) status |= ReadyBit;
    if (ReplyVisible()) status |= ReplyWaitingBit;
    Consume(readyHold);
    if (!reply.empty()) Consume(replyHold);
    return status;
}

uint8_t BoardFirmware::ReadData() {
    std::lock_guard lock(mutex);
    FollowSchedule();
    ++counters.dataReads;
    if (Absent()) return AbsentValue();
    // Reading too early gives 0 and leaves the queue alone, so the reply byte can still be read
    // once it is visible.
    if (!ReplyVisible()) {
        ++counters.protocolViolations;
        return 0;
    }
    const uint8_t value = reply.front();
    reply.pop_front();
    return value;
}

void BoardFirmware::WriteData(uint8_t value) {
    std::lock_guard lock(mutex);
    FollowSchedule();
    ++counters.dataWrites;
    if (Absent()) return;
    if (!Ready()) {
        ++counters.protocolViolations;  // the byte is lost, as on the real port
        return;
    }
    Accept(value);
    readyHold = settings.readyDelay;
}

void BoardFirmware::WriteControl(uint8_t) {
    std::lock_guard lock(mutex);
    FollowSchedule();
    if (Absent() || Fault() == FirmwareFault::ResetIgnored) return;
    ++counters.resets;
    partial.clear();
    reply.clear();
    readyHold = 0;
    replyHold = 0;
    PowerOnState();
    resetRemaining = Fault() == FirmwareFault::ResetNeverClears ? Forever : settings.resetDuration;
}

void BoardFirmware::RunCommand(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex);
    FollowSchedule();
    counters.dataWrites += static_cast<int64_t>(bytes.size());
    if (Absent()) return;
    if (!Ready()) {
        ++counters.protocolViolations;
        return;
    }
    reply.clear();  // the reply area is written from its start
    replyHold = 0;
    partial.clear();
    for (uint8_t b : bytes) Accept(b);
    if (!partial.empty()) {
        ++counters.incompleteCommands;
        partial.clear();
    }
    readyHold = settings.readyDelay;
}

// Reads by position and removes nothing, so the same index can be read again until the reply is
// replaced or acknowledged. An index past the end gives 0 and is not counted as a violation.
uint8_t BoardFirmware::ReplyByte(std::size_t index) {
    std::lock_guard lock(mutex);
    FollowSchedule();
    ++counters.dataReads;
    if (Absent()) return AbsentValue();
    return index < reply.size() ? reply[index] : 0;
}

void BoardFirmware::AcknowledgeReply() {
    std::lock_guard lock(mutex);
    FollowSchedule();
    if (Absent()) return;
    reply.clear();
    replyHold = 0;
}

// Runs commands directly for a bench, without the ready check and without counting data writes. It
// discards a queued reply and a command half entered through the data port, so it should not be
// mixed into a port exchange that is under way.
std::vector<uint8_t> BoardFirmware::Execute(std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex);
    FollowSchedule();
    if (Absent()) return {};
    reply.clear();
    partial.clear();
    for (uint8_t b : bytes) Accept(b);
    if (!partial.empty()) {
        ++counters.incompleteCommands;
        partial.clear();
    }
    // Copied before the queue is cleared, so nothing stays behind for a later ReadData.
    std::vector<uint8_t> out(reply.begin(), reply.end());
    reply.clear();
    replyHold = 0;
    return out;
}

// Only a first byte has to decode; later bytes are taken as they come. An unknown first byte is
// counted and dropped, and the following byte is tried as a first byte in its turn. The caller
// holds the mutex.
void BoardFirmware::Accept(uint8_t value) {
    if (partial.empty() && !commandSet.Decode(value)) {
        ++counters.unknownBytes;
        return;
    }
    partial.push_back(value);
    // The length is asked again after each byte, with the bytes gathered so far. For a command of
    // length 3, two bytes wait in partial and the third runs it.
    if (partial.size() >= commandSet.Length(partial)) {
        Interpret(partial);
        partial.clear();
    }
}

// Shared by the constructor and a reset. Bench settings such as raw counts, ambient values, stored
// gage calibration, version and delays are not touched, so they outlast a reset. Counters and the
// command log do too.
void BoardFirmware::PowerOnState() {
    for (ChannelSetup& s : setup) s = ChannelSetup{.sensorCode = defaultSensorCode};
    failMasks.fill(0);
    modes = BoardModes{};
    lastCalibrate = CalibrateRequest{};
    lastDiagnostic = DiagnosticRequest{};
}

void BoardFirmware::Updated() {
    // A schedule given, changed or taken away is asked afresh, at the board's
    // next access: the schedule is asked only when the board is used, since
    // a window that starts when it is first asked must not start at a
    // change of settings.
    scheduled = FirmwareFault::None;
}

void BoardFirmware::FollowSchedule() {
    if (!settings.faultSchedule) return;
    const FirmwareFault now = settings.faultSchedule(Completed());
    if (now == scheduled) return;
    scheduled = now;
    HoldResetIfNeverClears();
}

// A reset under way when the fault comes stays under way; one that starts
// later is held by WriteControl.  When the fault goes, a held reset stays
// until the next one: only a new reset clears it, as on the board.
void BoardFirmware::HoldResetIfNeverClears() {
    // A reset with 3 reads left becomes Forever. The test for more than 0 keeps a board with no
    // reset running from suddenly showing busy.
    if (Fault() == FirmwareFault::ResetNeverClears && resetRemaining > 0) resetRemaining = Forever;
}

void BoardFirmware::Sample(int firstChannel, std::span<int16_t> counts) {
    const auto first = static_cast<std::size_t>(firstChannel);
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = settings.rawCounts[first + i];
    if (settings.countSource) settings.countSource(firstChannel, counts);
}

// Read-back.
ChannelSetup BoardFirmware::Channel(int channel) const {
    std::lock_guard lock(mutex);
    // A channel the board does not have gives a default ChannelSetup, without the sensor code that
    // PowerOnState gives real channels.
    if (channel < 0 || channel >= channelCount) return ChannelSetup{};
    return setup[static_cast<std::size_t>(channel)];
}

uint8_t BoardFirmware::FailMask(int group) const {
    std::lock_guard lock(mutex);
    if (group < 0 || group >= groupCount) return 0;
    return failMasks[static_cast<std::size_t>(group)];
}

BoardModes BoardFirmware::Modes() const {
    std::lock_guard lock(mutex);
    return modes;
}

void BoardFirmware::GageCalStorage(int channel, double& value, int16_t& word) const {
    std::lock_guard lock(mutex);
    value = 0.0;
    word = 0;
    if (channel < 0 || channel >= channelCount) return;
    const GageCalRecord& cal = settings.gageCal[static_cast<std::size_t>(channel)];
    value = FirmwareFloatValue(cal.value);
    word = static_cast<int16_t>(cal.word);
}

CalibrateRequest BoardFirmware::LastCalibrate() const {
    std::lock_guard lock(mutex);
    return lastCalibrate;
}

DiagnosticRequest BoardFirmware::LastDiagnostic() const {
    std::lock_guard lock(mutex);
    return lastDiagnostic;
}

std::vector<std::vector<uint8_t>> BoardFirmware::Commands() const {
    std::lock_guard lock(mutex);
    // Returns a copy made under the lock, so the caller can go through it while the board keeps
    // running commands.
    return log;
}

FirmwareCounters BoardFirmware::Counters() const {
    std::lock_guard lock(mutex);
    return counters;
}

int64_t BoardFirmware::CommandsCompleted() const {
    std::lock_guard lock(mutex);
    return Completed();
}

void BoardFirmware::ClearLog() {
    std::lock_guard lock(mutex);
    log.clear();
    // The log and counters start again, but a queued reply, a half-entered command and the holds
    // stay, so this can be called in the middle of an exchange.
    counters = FirmwareCounters{};
}

}  // namespace pelmora::sim
