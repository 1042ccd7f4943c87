// The live view of `pelmora read` on a terminal: one table, redrawn in
// place after every reading (the cursor goes back up over it), with each
// channel's last, lowest and highest value and a sparkline of its recent
// values, the fault flags of the last reading by name, and the rate the
// schedule achieves.  The cursor is hidden and lines are not wrapped while
// it runs (a line wider than the terminal is cut), and a table taller than
// the terminal shows the channels that fit: the cursor cannot go back up
// over lines that scrolled away.
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"

namespace pelmora::tool {

namespace {

constexpr std::size_t SparklineLength = 24;

// Eight heights, lowest first: block characters, or ASCII for a terminal
// that does not show UTF-8.
const char* const BlockLevels[8] = {"\u2581", "\u2582", "\u2583", "\u2584", "\u2585", "\u2586", "\u2587", "\u2588"};
const char* const AsciiLevels[8] = {"_", ".", "-", "~", "=", "+", "*", "#"};

struct ChannelStats {
    double last = 0.0;
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    int16_t lastRaw = 0;
    std::deque<double> recent;
};

class LiveView final : public LogWriter {
public:
    LiveView(std::FILE* file, const LogColumns& logColumns, const LiveViewSetup& viewSetup)
        : out(file), columns(logColumns), setup(viewSetup), stats(logColumns.channels.size()) {}

    bool Begin() override { return WriteFlushed(out, "\x1b[?25l\x1b[?7l"); }

    bool Write(const Reading& reading) override {
        ++readings;
        faulted += reading.faults != 0 ? 1 : 0;
        for (std::size_t i = 0; i < stats.size(); ++i) Take(stats[i], reading, i);
        const std::vector<std::string> lines = Lines(reading);
        std::string text;
        if (drawn > 0) {  // back to the start of the table's first line
            text += "\x1b[";
            text += std::to_string(drawn);
            text += 'F';
        }
        for (const std::string& line : lines) {
            text += "\x1b[2K";
            text += line;
            text += '\n';
        }
        drawn = lines.size();
        return WriteFlushed(out, text);
    }

    void End(const LogSummary&) override { WriteFlushed(out, "\x1b[?7h\x1b[?25h"); }

private:
    static void Take(ChannelStats& s, const Reading& reading, std::size_t i) {
        s.last = reading.values[i];
        if (i < reading.raw.size()) s.lastRaw = reading.raw[i];
        if (std::isfinite(s.last)) {
            s.low = std::min(s.low, s.last);
            s.high = std::max(s.high, s.last);
        }
        s.recent.push_back(s.last);
        if (s.recent.size() > SparklineLength) s.recent.pop_front();
    }

    std::string Sparkline(const ChannelStats& s) const {
        const char* const* levels = setup.unicode ? BlockLevels : AsciiLevels;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (double v : s.recent) {
            if (!std::isfinite(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        std::string line;
        for (double v : s.recent) {
            if (!std::isfinite(v)) {
                line += ' ';
                continue;
            }
            // Scaled to the recent values' own range; a steady value sits
            // in the middle.
            const long level = hi > lo ? std::lround((v - lo) / (hi - lo) * 7.0) : 3;
            line += levels[std::clamp(level, 0L, 7L)];
        }
        return line;
    }

    std::vector<std::string> Lines(const Reading& reading) const {
        std::vector<std::string> lines;
        const double elapsed = ElapsedSeconds(reading.elapsed);
        const double rate = elapsed > 0.0 ? static_cast<double>(readings - 1) / elapsed : 0.0;
        char text[256];
        std::snprintf(text, sizeof text, "%s  %s  reading %llu, %.1f per second (every %s s)", setup.title.c_str(),
                      Iso8601Utc(reading.time).c_str(), static_cast<unsigned long long>(readings), rate,
                      ShortestNumber(ElapsedSeconds(setup.interval)).c_str());
        lines.emplace_back(text);
        std::string header = "channel          last           min           max";
        if (columns.raw) header += "      raw";
        header += "  recent";
        lines.push_back(header);
        // Title, header, fault flags, "Ctrl-C ends", one line for what is
        // left out, and the line the cursor waits on.
        constexpr std::size_t OtherLines = 6;
        std::size_t shown = stats.size();
        if (setup.lines > 0 && stats.size() + OtherLines - 1 > static_cast<std::size_t>(setup.lines)) {
            shown = static_cast<std::size_t>(std::max(1, setup.lines - static_cast<int>(OtherLines)));
        }
        for (std::size_t i = 0; i < shown; ++i) {
            const ChannelStats& s = stats[i];
            std::snprintf(text, sizeof text, "%7d  %12.6f  %12.6f  %12.6f", columns.channels[i], s.last, s.low, s.high);
            std::string line = text;
            if (columns.raw) {
                std::snprintf(text, sizeof text, "  %7d", s.lastRaw);
                line += text;
            }
            line += "  ";
            line += Sparkline(s);
            lines.push_back(line);
        }
        if (shown < stats.size()) {
            std::snprintf(text, sizeof text, "(and %zu channels more than the terminal shows: --channels picks some)",
                          stats.size() - shown);
            lines.emplace_back(text);
        }
        std::snprintf(text, sizeof text, "fault flags %s: %s  (%llu of %llu readings with a fault)",
                      FaultWordText(reading.faults).c_str(), FaultNames(reading.faults).c_str(),
                      static_cast<unsigned long long>(faulted), static_cast<unsigned long long>(readings));
        lines.emplace_back(text);
        lines.emplace_back("Ctrl-C ends");
        return lines;
    }

    std::FILE* out;
    LogColumns columns;
    LiveViewSetup setup;
    std::vector<ChannelStats> stats;
    uint64_t readings = 0;
    uint64_t faulted = 0;
    std::size_t drawn = 0;  // lines of the table on the screen
};

}  // namespace

std::unique_ptr<LogWriter> MakeLiveView(std::FILE* out, const LogColumns& columns, const LiveViewSetup& setup) {
    return std::make_unique<LiveView>(out, columns, setup);
}

}  // namespace pelmora::tool
