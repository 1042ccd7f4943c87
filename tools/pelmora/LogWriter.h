// Where the readings of `pelmora read` go, one writer per --format (and a
// live view on a terminal), each writing to an open file or stdout.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/pelmora/Reading.h"

namespace pelmora::tool {

// How a log went, for its summary and exit code.
struct LogSummary {
    uint64_t readings = 0;
    uint64_t faulted = 0;  // readings with a fault word other than 0
    uint64_t skipped = 0;  // ticks missed by readings that overran
    bool interrupted = false;
    bool outputFailed = false;
    int outputError = 0;  // errno as the failed write left it
    std::chrono::nanoseconds lastElapsed{0};  // of the last reading
};

class LogWriter {
public:
    virtual ~LogWriter() = default;
    // Before the first reading (a header, if any).  False: the output
    // failed (errno then tells why).
    virtual bool Begin() { return true; }
    // One reading, flushed before it returns.  False: the output failed
    // (errno then tells why).
    virtual bool Write(const Reading& reading) = 0;
    // After the last.
    virtual void End(const LogSummary&) {}
};

// CSV: a header row (unless `header` is false: a log appended to), then
// one row per reading.
std::unique_ptr<LogWriter> MakeCsvLog(std::FILE* out, const LogColumns& columns, bool header);
// The header row of a CSV log, without its line end.
std::string CsvHeader(const LogColumns& columns);
// JSON Lines: one object per reading.
std::unique_ptr<LogWriter> MakeJsonLinesLog(std::FILE* out, const LogColumns& columns);
// Plain text rows with aligned columns, for readings repeated into a file
// or a pipe.
std::unique_ptr<LogWriter> MakeRowsLog(std::FILE* out, const LogColumns& columns);

// The live view of a terminal: the table redrawn in place.
struct LiveViewSetup {
    std::string title;                  // "type 213 at 0x300, slot 0"
    std::chrono::nanoseconds interval;  // the schedule's
    bool unicode = true;                // block characters for the sparklines
    int lines = 0;                      // the terminal's height (0: unknown); a taller table shows fewer channels
    int columns = 0;                    // the terminal's width (0: unknown); wider lines are cut to it
};
std::unique_ptr<LogWriter> MakeLiveView(std::FILE* out, const LogColumns& columns, const LiveViewSetup& setup);

// Writes `text` and flushes; false when the stream failed.
bool WriteFlushed(std::FILE* out, const std::string& text);

}  // namespace pelmora::tool
