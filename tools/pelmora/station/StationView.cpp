// The live view of `pelmora log` on a terminal, by the rules of `read`'s:
// redrawn in place after every sweep (the cursor goes back up over it),
// cursor hidden and lines not wrapped while it runs, and no more lines
// than the terminal shows.  One line per board: its name, its state (ok,
// the fault flags by name, or missing) and the last values of its first
// channels; then the count of sweeps, overruns and faults, and the last
// event.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"
#include "tools/pelmora/station/StationOutput.h"

namespace pelmora::tool::station {

namespace {

constexpr std::size_t ChannelsShown = 6;

class StationView final : public StationOutput {
public:
    StationView(std::FILE* file, int terminalLines) : out(file), lines(terminalLines) {}

    bool Begin(const RunInfo& info) override {
        run = info;
        return WriteFlushed(out, "\x1b[?25l\x1b[?7l");
    }

    bool Sweep(const SweepRecord& record) override {
        ++sweeps;
        std::vector<std::string> text;
        text.push_back("station " + run.station->name + ", run " + run.runId + ", sweep " + std::to_string(record.sweep) +
                       " due " + Iso8601Utc(record.due));
        for (std::size_t i = 0; i < record.boards.size(); ++i) text.push_back(BoardLine(i, record.boards[i]));
        text.push_back(std::to_string(sweeps) + " sweeps, " + std::to_string(missing) + " missing reads, " +
                       std::to_string(faulted) + " with a fault");
        if (!lastEvent.empty()) text.push_back("last event: " + lastEvent);
        if (lines > 1 && text.size() >= static_cast<std::size_t>(lines)) text.resize(static_cast<std::size_t>(lines - 1));
        std::string screen;
        if (drawn > 0) screen += "\x1b[" + std::to_string(drawn) + "F";
        for (const std::string& line : text) screen += "\x1b[2K" + line + "\n";
        screen += "\x1b[J";
        drawn = text.size();
        return WriteFlushed(out, screen);
    }

    bool Event(const StationEvent& event) override {
        lastEvent = Iso8601Utc(event.time) + " " + (event.board.empty() ? "" : event.board + " ") + event.kind + ": " + event.detail;
        return true;
    }

    bool End(const RunSummary&) override { return WriteFlushed(out, "\x1b[?25h\x1b[?7h"); }

private:
    std::string BoardLine(std::size_t index, const BoardRead& read) {
        const BoardSetup& board = run.station->boards[index];
        std::string line = board.name;
        line.resize(std::max<std::size_t>(line.size() + 1, 16), ' ');
        if (read.state == BoardRead::State::Missing) {
            ++missing;
            return line + "missing (the last call has not returned)";
        }
        if (read.state == BoardRead::State::Fault) {
            ++faulted;
            return line + FaultWordText(read.faults) + " " + FaultNames(read.faults);
        }
        line += "ok  ";
        const auto logged = board.Logged();
        for (std::size_t c = 0; c < logged.size() && c < ChannelsShown; ++c) {
            char value[32];
            std::snprintf(value, sizeof value, "=%.6g", read.values[c]);  // for the eye: six digits
            line += " " + logged[c]->name + value;
            if (!logged[c]->unit.empty()) line += " " + logged[c]->unit;
        }
        if (logged.size() > ChannelsShown) line += " ...";
        return line;
    }

    std::FILE* out;
    int lines;
    RunInfo run;
    std::size_t drawn = 0;
    uint64_t sweeps = 0, missing = 0, faulted = 0;
    std::string lastEvent;
};

}  // namespace

std::unique_ptr<StationOutput> MakeStationView(std::FILE* terminal, int lines) {
    return std::make_unique<StationView>(terminal, lines);
}

}  // namespace pelmora::tool::station
