// The live view of `pelmora read` on a terminal: one table, redrawn in
// place after every reading (the cursor goes back up over it), with each
// channel's last, lowest and highest value and a sparkline of its recent
// values, the fault flags of the last reading by name, and the rate the
// schedule achieves.  The cursor is hidden while it runs, a line wider
// than the terminal is cut to its width with a mark where it was cut (a
// terminal that merely stops wrapping overwrites its last column with every
// character after it), and a table taller than the terminal shows the
// channels that fit: the cursor cannot go back up over lines that scrolled
// away.  A reading with a fault brings no fresh values (the library gives
// back what its reply buffer held): those are marked, and left out of the
// lowest and highest values.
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

// Where a line was cut at the terminal's edge.
const char* const CutMark = "\u2026";
const char* const AsciiCutMark = ">";
// A value of a reading with a fault, in the sparkline.
const char* const StaleLevel = "\u00d7";
const char* const AsciiStaleLevel = "x";

struct Recent {
    double value;
    bool stale;
};

struct ChannelStats {
    double last = 0.0;
    bool stale = false;  // the last value came with a fault
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    int16_t lastRaw = 0;
    std::deque<Recent> recent;
};

// The first `width` columns of a line (one column per UTF-8 character),
// the last of them the cut mark when the line is wider.
std::string CutToWidth(const std::string& line, int width, const char* mark) {
    if (width <= 0) return line;
    std::vector<std::size_t> starts;  // where each character begins
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) starts.push_back(i);
    }
    const auto columns = static_cast<std::size_t>(width);
    if (starts.size() <= columns) return line;
    return line.substr(0, starts[columns - 1]) + mark;
}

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
            text += CutToWidth(line, setup.columns, setup.unicode ? CutMark : AsciiCutMark);
            text += '\n';
        }
        drawn = lines.size();
        return WriteFlushed(out, text);
    }

    // The log is over: its last line, the hint that Ctrl-C ends it, goes.
    void End(const LogSummary&) override {
        WriteFlushed(out, std::string(drawn > 0 ? "\x1b[1F\x1b[2K" : "") + "\x1b[?7h\x1b[?25h");
    }

private:
    static void Take(ChannelStats& s, const Reading& reading, std::size_t i) {
        s.last = reading.values[i];
        s.stale = reading.faults != 0;
        if (i < reading.raw.size()) s.lastRaw = reading.raw[i];
        if (std::isfinite(s.last) && !s.stale) {
            s.low = std::min(s.low, s.last);
            s.high = std::max(s.high, s.last);
        }
        s.recent.push_back(Recent{s.last, s.stale});
        if (s.recent.size() > SparklineLength) s.recent.pop_front();
    }

    static std::string Fixed(double value) {
        char text[48];
        std::snprintf(text, sizeof text, "%.6f", value);
        return text;
    }

    std::string Sparkline(const ChannelStats& s) const {
        const char* const* levels = setup.unicode ? BlockLevels : AsciiLevels;
        double lo = std::numeric_limits<double>::infinity();
        double hi = -lo;
        for (const Recent& r : s.recent) {
            if (!std::isfinite(r.value) || r.stale) continue;
            lo = std::min(lo, r.value);
            hi = std::max(hi, r.value);
        }
        std::string line;
        for (const Recent& r : s.recent) {
            const double v = r.value;
            if (r.stale) {
                line += setup.unicode ? StaleLevel : AsciiStaleLevel;
                continue;
            }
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
            // A stale value is followed by '*'; a channel without a fresh
            // value yet has no lowest and highest.
            const bool seen = s.low <= s.high;
            std::snprintf(text, sizeof text, "%7d  %12.6f%c %12s  %12s", columns.channels[i], s.last,
                          s.stale ? '*' : ' ', seen ? Fixed(s.low).c_str() : "-", seen ? Fixed(s.high).c_str() : "-");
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
        std::string faults = text;
        if (reading.faults != 0) faults += "; * marks values held from before the fault, not read now";
        lines.push_back(faults);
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
