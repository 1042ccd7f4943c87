/*
 * Drives one board through start-up, sweeps, faults and recovery, reporting what happens as events
 * appended to the caller's list. Start attaches and configures the board; Read then gives one
 * record per call, whether or not the board can be read. Two flags steer Read: attached tells
 * whether a retry is a reset or a new attach, and faulted holds reads back until the backoff's
 * pause is over. Settings are sent again after each of these retries that gets through and after a
 * restart of a network unit.
 */
#include "tools/pelmora/station/BoardReader.h"

#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"
#include "src/convert/SensorTypeTable.h"
#include "pelmora.h"

namespace pelmora::tool::station {

namespace {

// How often a network unit is asked whether it restarted (ChkIoNetReset,
// a round trip of its own): not every sweep, which would double the
// sweep's cost.
constexpr std::chrono::nanoseconds RestartCheckEvery = std::chrono::seconds(1);

std::string Seconds(std::chrono::nanoseconds pause) {
    return ShortestNumber(std::chrono::duration<double>(pause).count()) + " s";
}

}  // namespace

// The setup and clock are kept by reference and must outlive the reader. The arrays cover every
// channel of the board, not just those in the file, because the library's whole-board reads fill
// them by channel number.
BoardReader::BoardReader(const BoardSetup& setup, const StationSetup& station, bool withRaw, LogClock& logClock)
    : board(setup),
      raw(withRaw),
      resets(station.onFault == OnFault::Reset),
      clock(logClock),
      backoff(station.resetLimit),
      sensorTypes(static_cast<std::size_t>(setup.type->channelCount), DefaultSensorType),
      allValues(static_cast<std::size_t>(setup.type->channelCount)),
      allRaw(static_cast<std::size_t>(setup.type->channelCount)) {}

StationEvent BoardReader::Event(const char* kind, uint32_t faults, std::string detail) {
    return StationEvent{clock.Wall(), kind, board.name, faults, std::move(detail)};
}

bool BoardReader::Attach(std::vector<StationEvent>& events) {
    const int32_t result = SetBoardAttr(static_cast<uint32_t>(board.slot), board.type->typeCode, board.address);
    // Only 1 counts as attached; any other result goes into the event as a number.
    attached = result == 1;
    if (!attached) {
        const uint32_t faults = GetFaultFlags(board.slot);
        events.push_back(Event("attach", faults, "type " + std::to_string(board.type->typeCode) + " at " +
                                                     FormatAddress(board.type->kind, board.address) +
                                                     " did not attach (SetBoardAttr gave " + std::to_string(result) +
                                                     "): " + FaultNames(faults)));
    }
    return attached;
}

// Judges a setting by the fault word around it, not by a return value. The word is read beforehand
// because bits may already be set, and those must not be blamed on this setting.
template <class F>
void BoardReader::Apply(const std::string& setting, F send, std::vector<StationEvent>& events) {
    const uint32_t before = GetFaultFlags(board.slot);
    send();
    const uint32_t after = GetFaultFlags(board.slot);
    if (after != before) {
        events.push_back(Event("setting_refused", after, setting + " was refused: fault flags " + FaultWordText(after) +
                                                             " (" + FaultNames(after) + ")"));
    }
}

void BoardReader::Configure(std::vector<StationEvent>& events) {
    const int32_t slot = board.slot;
    if (board.netTimeout) {
        Apply("net_timeout " + std::to_string(*board.netTimeout), [&] { SetIoNetTimeout(slot, *board.netTimeout); },
              events);
    }
    for (const ChannelSetup& c : board.channels) {
        const std::string channel = "channel " + std::to_string(c.number) + " (" + c.name + ") ";
        if (c.sensorType) {
            Apply(channel + "sensor_type " + std::to_string(*c.sensorType),
                  [&] { SetSensorType(slot, c.number, *c.sensorType); }, events);
            // Sample needs the type later to convert raw counts; a channel without one in the file
            // keeps DefaultSensorType.
            sensorTypes[static_cast<std::size_t>(c.number)] = *c.sensorType;
        }
        if (c.filter) {
            Apply(channel + "filter " + std::to_string(*c.filter), [&] { SetFilter(slot, c.number, *c.filter); }, events);
        }
        if (c.failMode) {
            Apply(channel + "fail_mode " + (*c.failMode ? "true" : "false"),
                  [&] { SetFailMode(slot, c.number, *c.failMode ? 1 : 0); }, events);
        }
    }
}

bool BoardReader::Start(std::vector<StationEvent>& events) {
    if (!Attach(events)) {
        // Treated as a fault, so that Read tries to attach again after the pause, if the station
        // resets at all.
        faulted = true;
        backoff.Fault(clock.Elapsed());
        return false;
    }
    // Before the settings, in the same order as a reset in Read.
    if (board.resetAtStart) ResetBoard(board.slot);
    Configure(events);
    return true;
}

BoardRead BoardReader::Sample() {
    BoardRead read;
    // Taken before the library call, so it marks the start of the read rather than its end.
    read.time = clock.Wall();
    const int32_t slot = board.slot;
    if (raw) {
        // With raw counts asked for, the values are computed from these same counts further down,
        // so each value and its count belong to one read.
        DiagFunc1(slot, allRaw.data());
    } else {
        GetAllSensors(slot, allValues.data());
    }
    read.faults = GetFaultFlags(slot);
    // Checked before the arrays are used: a faulted record carries no values, and what the arrays
    // hold is not passed on.
    if (read.faults != 0) {
        read.state = BoardRead::State::Fault;
        return read;
    }
    read.state = BoardRead::State::Read;
    // One value per logged channel, in the order of Logged(), which the outputs rely on to match
    // values with names. The arrays are indexed by channel number instead: if channels 2 and 5 are
    // logged, values[1] is allValues[5].
    for (const ChannelSetup* c : board.Logged()) {
        const auto i = static_cast<std::size_t>(c->number);
        if (raw) {
            read.raw.push_back(allRaw[i]);
            read.values.push_back(DiagFunc0(slot, sensorTypes[i], allRaw[i]));
        } else {
            read.values.push_back(allValues[i]);
        }
    }
    return read;
}

void BoardReader::CheckRestart(std::vector<StationEvent>& events) {
    if (board.type->kind != BoardKind::IoNet) return;
    const std::chrono::nanoseconds now = clock.Elapsed();
    // No earlier check means ask now. With a sweep every 0.25 s, about every fourth one asks.
    if (lastRestartCheck && now - *lastRestartCheck < RestartCheckEvery) return;
    lastRestartCheck = now;
    if (ChkIoNetReset(board.slot) != 1) return;
    events.push_back(Event("restart", GetFaultFlags(board.slot), "the unit restarted: its settings are sent again"));
    Configure(events);
}

// A sweep's record of a board that is not read: its fault word alone.
BoardRead BoardReader::FaultRead() {
    BoardRead read;
    read.state = BoardRead::State::Fault;
    read.time = clock.Wall();
    read.faults = GetFaultFlags(board.slot);
    return read;
}

// A healthy board is read straight away. A faulted one is left alone until its pause is over, then
// reset or attached again, and read in the same call to see whether that helped.
BoardRead BoardReader::Read(std::vector<StationEvent>& events) {
    // The place the "reset" event will take if one is added. An index is kept, not a reference,
    // since later events may make the vector move its elements.
    std::size_t resetEvent = events.size();
    if (faulted) {
        // The fault bits block every transfer until a reset: nothing to read.
        if (!resets || !backoff.Due(clock.Elapsed())) return FaultRead();
        // A reset is for a board that was attached; without that, attaching is what has to be
        // repeated.
        if (attached) {
            events.push_back(Event("reset", GetFaultFlags(board.slot), "reset after a pause of " + Seconds(backoff.Pause())));
            ResetBoard(board.slot);
            Configure(events);
        } else {
            events.push_back(Event("reset", GetFaultFlags(board.slot), "attach again after a pause of " + Seconds(backoff.Pause())));
            if (!Attach(events)) {
                // Attach said why in its own event; the slot holds a placeholder.
                backoff.StillFaulted(clock.Elapsed());
                return FaultRead();
            }
            Configure(events);
        }
    }
    // Skipped after a reset or new attach, where the settings have just been sent.
    if (!faulted) CheckRestart(events);
    BoardRead read = Sample();
    if (read.state == BoardRead::State::Fault) {
        if (!faulted) {
            // Set on the first faulted read only, so a lasting fault gives one "fault" event and
            // not one per sweep.
            faulted = true;
            backoff.Fault(clock.Elapsed());
            std::string detail = FaultNames(read.faults);
            if (resets) detail += "; reset in " + Seconds(backoff.Pause());
            events.push_back(Event("fault", read.faults, detail));
        } else {
            // Only after a reset (a faulted board is not read otherwise).
            backoff.StillFaulted(clock.Elapsed());
            // The outcome is added to the reset's own event, so a failed try gives one event
            // instead of two.
            events[resetEvent].faults = read.faults;
            events[resetEvent].detail += "; still faulted (" + FaultNames(read.faults) + "), next reset in " +
                                         Seconds(backoff.Pause());
        }
    } else if (faulted) {
        // Reached only when a read after a reset or new attach is free of faults.
        faulted = false;
        events.push_back(Event("recovery", 0, "reads again"));
    }
    return read;
}

}  // namespace pelmora::tool::station
