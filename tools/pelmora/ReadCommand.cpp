// pelmora read: attach a board and read its channels, once as a table, or
// as a log on a steady schedule (CSV, JSON Lines, plain rows, or a live
// view on a terminal).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/pelmora/BoardOptions.h"
#include "tools/pelmora/BoardSampler.h"
#include "tools/pelmora/ChannelList.h"
#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogRun.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"
#include "tools/pelmora/OutputStreams.h"
#include "tools/pelmora/SimulateOptions.h"
#include "tools/pelmora/StopSignal.h"
#include "src/convert/SensorTypeTable.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

const char* const Usage =
    "usage: pelmora read --type T --address A [--slot N] [--channel C | --channels LIST]\n"
    "                    [--sensor-type S] [--raw] [--no-reset] [--format table|csv|jsonl]\n"
    "                    [--output FILE [--append]] [--interval SECONDS] [--count N]\n"
    "                    [--duration SECONDS] [--simulate | --bench FILE]\n";
const char* const Description =
    "Attaches the board, resets it, and prints every channel (or channel C):\n"
    "sensor type, raw count and value in engineering units.  Values come from\n"
    "GetAllSensors, raw counts from DiagFunc1 right after it (a single channel:\n"
    "one raw read, converted with DiagFunc0).\n"
    "\n"
    "With --interval, --count or --duration it reads again and again on a steady\n"
    "clock: reading k is due k * interval after the first, whatever the readings\n"
    "before it took; one that overruns skips the ticks it missed (counted in the\n"
    "summary on stderr).  The log ends after N readings or at the duration,\n"
    "whichever is first, and without either at Ctrl-C (SIGINT) or SIGTERM,\n"
    "after the current row.  In the table format a terminal shows a live view\n"
    "(last, lowest and highest value and recent values per channel, redrawn in\n"
    "place); a file or pipe gets one plain row per reading.\n"
    "\n"
    "CSV: a header row, then per reading time (ISO 8601 UTC, milliseconds),\n"
    "elapsed_s, slot, type, fault_flags (0x..), ch<N> per channel and with --raw\n"
    "raw<N>; every row is flushed.  JSON Lines: one object per reading with the\n"
    "same fields and faults (names), channels, values and raw as arrays.\n";
const char* const HelpEnd =
    "Exit code 0 when no reading had a fault (a log ended by Ctrl-C included),\n"
    "1 when one had (its row is still written, with its fault word), the board\n"
    "did not attach or the output could not be written (a full disk), 2 for a\n"
    "bad command line.\n";

enum class Format : uint8_t { Table, Csv, JsonLines };

// The command line, checked.
struct ReadSettings {
    BoardChoice choice;
    // Channel numbers from 0, in the order of the output; a reading's values and raw counts follow
    // the same order.
    std::vector<int16_t> channels;
    // Empty when the option was not given: no sensor type is set then, and the table shows the
    // default type.
    std::optional<int16_t> sensorType;
    bool raw = false;
    bool reset = true;
    Format format = Format::Table;
    std::optional<std::string> output;
    bool append = false;
    // Settle sets a count of 1 here when nothing asked for repeated readings.
    LogLimits limits;
    bool repeated = false;  // a log, not the single table
};

void DeclareOptions(Options& options) {
    AddBoardOptions(options);
    const char* const what = "what to read";
    options.Value("channel", "C", "read channel C only", what);
    options.Value("channels", "LIST", "read these channels, e.g. 0-3,8", what);
    options.Value("sensor-type", "S", "set sensor type S (0..43) on the channel(s) read first", what);
    options.Flag("raw",
                 "log raw counts too: values and counts then come from one\n"
                 "raw read of every channel (DiagFunc1), converted with\n"
                 "DiagFunc0, so both are the same sample",
                 what);
    options.Flag("no-reset", "do not reset the board after attaching", what);
    const char* const log = "logging";
    options.Value("format", "table|csv|jsonl", "what to write (default table)", log);
    options.Value("output", "FILE", "write to FILE instead of stdout (an existing file is\nreplaced)", log);
    options.Flag("append",
                 "add to the --output FILE instead (a CSV gets its header\n"
                 "only when the file is empty; a last line cut short is\n"
                 "ended first, so that it stays apart)",
                 log);
    options.Value("interval", "SECONDS", "read every SECONDS (default 1 with --count or --duration)", log);
    options.Value("watch", "SECONDS", "the same as --interval", log);
    options.Value("count", "N", "end after N readings", log);
    options.Value("duration", "SECONDS", "end after SECONDS", log);
    AddSimulateOptions(options);
    options.Footer(std::string(HelpEnd) + "\nboard types:\n" + TypeListText());
}

// The sensor types a board type's table has, as runs: "1 to 17, 20 to 43".
std::string SupportedSensorTypes(const BoardTypeInfo& board) {
    const SensorCodeTable& codes = *board.sensorCodes;
    std::string out;
    std::size_t type = 0;
    while (type < codes.size()) {
        // A sensor type is the index into the table, so the runs are runs of indexes whose entry
        // is not Unsupported.
        if (codes[type] == Unsupported) {
            ++type;
            continue;
        }
        std::size_t last = type;
        while (last + 1 < codes.size() && codes[last + 1] != Unsupported) ++last;
        if (!out.empty()) out += ", ";
        out += std::to_string(type);
        // A run of one prints "5", of two "5, 6", and only a longer one "5 to 7".
        if (last > type) out += (last == type + 1 ? ", " : " to ") + std::to_string(last);
        type = last + 1;
    }
    return out.empty() ? "none" : out;
}

// Seconds on the steady clock's scale; the schedule divides by them.
std::chrono::nanoseconds AtLeastANanosecond(double seconds) {
    // ParseSeconds accepts any number above 0, so 1e-12 gets here and rounds to 0 ns. Raised to 1
    // ns, it cannot make TickSchedule::After divide by zero.
    const auto ns = std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    return std::max(ns, std::chrono::nanoseconds(1));
}

// Checks what the command line says; on a bad one returns the exit code.
std::optional<int> Settle(const Options& options, ReadSettings& s) {
    if (!options.Positional().empty()) return options.Usage("unexpected '" + options.Positional()[0] + "'");
    std::string error;
    // The board comes first: the channel and sensor type checks below need its type.
    if (!ParseBoardChoice(options, s.choice, error)) return options.Usage(error);
    const int16_t boardChannels = s.choice.type->channelCount;
    const std::string typeName = std::to_string(s.choice.type->typeCode);

    // Every channel by default; --channel or --channels replaces the whole list.
    for (int16_t ch = 0; ch < boardChannels; ++ch) s.channels.push_back(ch);
    if (options.Has("channel") && options.Has("channels")) return options.Usage("--channel and --channels exclude each other");
    if (const auto text = options.Get("channel")) {
        const auto ch = ParseInteger(*text);
        // The numbers start at 0, so a board of 8 channels takes 0 to 7 and refuses 8. The check
        // also keeps the value within int16_t for the cast below.
        if (!ch || *ch < 0 || *ch >= boardChannels) {
            return options.Usage("channel '" + *text + "' is outside 0 to " + std::to_string(boardChannels - 1) +
                                 " for type " + typeName);
        }
        s.channels = {static_cast<int16_t>(*ch)};
    }
    if (const auto text = options.Get("channels")) {
        const auto list = ParseChannelList(*text, boardChannels, s.choice.type->typeCode, error);
        if (!list) return options.Usage(error);
        s.channels = *list;
    }
    if (const auto text = options.Get("sensor-type")) {
        const auto type = ParseInteger(*text);
        if (!type || !IsSensorType(static_cast<int32_t>(*type))) {
            return options.Usage("'" + *text + "' is not a sensor type: they are 0 to 43 (docs/sensor-types.md)");
        }
        // A sensor type can be a known one and still be missing from this board's table, hence a
        // second message that lists what the board has.
        if ((*s.choice.type->sensorCodes)[static_cast<std::size_t>(*type)] == Unsupported) {
            return options.Usage("board type " + typeName + " has no sensor type " + *text +
                                 "; the sensor types it has: " + SupportedSensorTypes(*s.choice.type));
        }
        s.sensorType = static_cast<int16_t>(*type);
    }
    s.raw = options.Has("raw");
    s.reset = !options.Has("no-reset");

    if (const auto text = options.Get("format")) {
        if (*text == "table") {
            s.format = Format::Table;
        } else if (*text == "csv") {
            s.format = Format::Csv;
        } else if (*text == "jsonl") {
            s.format = Format::JsonLines;
        } else {
            return options.Usage("format '" + *text + "' is not one of table, csv, jsonl");
        }
    }
    s.output = options.Get("output");
    s.append = options.Has("append");
    if (s.append && !s.output) return options.Usage("--append needs --output FILE");

    if (options.Has("interval") && options.Has("watch")) return options.Usage("--interval and --watch are one option: give one");
    // At most one of the two is present here. The loop keeps the name that was typed for the error
    // message.
    for (const char* name : {"interval", "watch"}) {
        const auto text = options.Get(name);
        if (!text) continue;
        const auto seconds = ParseSeconds(*text);
        if (!seconds) return options.Usage(std::string("--") + name + " needs a number of seconds above 0");
        s.limits.interval = AtLeastANanosecond(*seconds);
        s.repeated = true;
    }
    if (const auto text = options.Get("count")) {
        const auto count = ParseInteger(*text);
        if (!count || *count < 1) return options.Usage("--count needs a number of readings above 0");
        s.limits.count = static_cast<uint64_t>(*count);
        // --count 1 alone is still a single table, while --count 1 with --interval is a log of one
        // row. The `or` keeps what the interval has already set.
        s.repeated = s.repeated || *count > 1;
    }
    if (const auto text = options.Get("duration")) {
        const auto seconds = ParseSeconds(*text);
        if (!seconds) return options.Usage("--duration needs a number of seconds above 0");
        s.limits.duration = AtLeastANanosecond(*seconds);
        s.repeated = true;
    }
    // A single CSV or JSON Lines reading also goes through RunLog, which without a limit would go
    // on until stopped.
    if (!s.repeated) s.limits.count = 1;
    if (options.Has("simulate") && options.Has("bench")) return options.Usage("--simulate and --bench exclude each other");
    return std::nullopt;
}

// The output file, closed when it goes.
struct FileCloser {
    // For returns that leave the file open. CloseOutput releases the pointer before it closes, so
    // the file is not closed twice.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OutputFile = std::unique_ptr<std::FILE, FileCloser>;

// Whether the file at `path` holds something and its last byte is not a
// line end: an earlier run stopped in the middle of a line.
bool EndsMidLine(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opened at its end, so the position is the size. A missing or empty file has no line to
    // finish.
    if (!in || in.tellg() <= 0) return false;
    in.seekg(-1, std::ios::end);
    char last = '\n';
    return in.get(last) && last != '\n';
}

// Why a log of `format` must not be appended to a file whose first line is
// `first` (the rest of the message after the file's name), or nothing.
std::optional<std::string> AppendRefusal(Format format, const std::string& first, const LogColumns& columns) {
    // Only the first character is looked at; the line is not parsed as JSON.
    const bool jsonLine = !first.empty() && first.front() == '{';
    if (format == Format::JsonLines) {
        if (jsonLine) return std::nullopt;
        return std::string(" is not a JSON Lines log (its first line is not a JSON object): append to a log "
                           "of the same format");
    }
    // The whole header must match, as the new rows get no header of their own: a log of channels 0
    // and 1 cannot take rows of channels 0 to 3.
    if (first == CsvHeader(columns)) return std::nullopt;
    // The columns every CSV log of this tool starts with.
    const std::string fixed = CsvHeader(LogColumns{});
    // Searching back from position 0 can match only at the start, so this is a prefix test. Such a
    // file is a log of this tool whose other columns differ.
    if (first.rfind(fixed, 0) == 0) {
        return " holds a log of other columns (" + first +
               "): append to a log of the same channels, with or without --raw alike";
    }
    return std::string(" is not a CSV log of 'pelmora read' (its first line is not a header starting ") + fixed +
           (jsonLine ? "; it is a JSON Lines log: append to it with --format jsonl)" : ")");
}

// Opens --output (nullptr and a message when it cannot be written).  An
// appended CSV gets its header only when empty, and must have this log's;
// an appended file whose last line was cut short gets its line end first,
// so that the first new row does not run into it.
OutputFile OpenOutput(const ReadSettings& s, const LogColumns& columns, bool& header, std::optional<int>& failure) {
    header = true;
    // Plain rows are appended without a look at the first line.
    if (s.append && s.format != Format::Table) {
        std::ifstream existing(*s.output);
        std::string first;
        // Fails for a missing file and for an empty one; both then start with a header like a new
        // log.
        if (existing && std::getline(existing, first)) {
            if (const auto refusal = AppendRefusal(s.format, first, columns)) {
                // A file of the wrong kind counts as a bad command line (exit code 2), a file that
                // cannot be opened as a failure (1). Refusing comes before fopen, so the file is
                // left as it was.
                failure = UsageError("read", *s.output + *refusal);
                return nullptr;
            }
            header = false;
        }
    }
    // Without --append the file is emptied by mode "w", so its old ending does not matter.
    const bool cutShort = s.append && EndsMidLine(*s.output);
    OutputFile file(std::fopen(s.output->c_str(), s.append ? "a" : "w"));
    if (!file) {
        std::fprintf(stderr, "pelmora read: cannot write %s: %s\n", s.output->c_str(), std::strerror(errno));
        failure = ExitFailed;
        return file;
    }
    // Buffered: the first write's flush or the close sends it, and is checked.
    if (cutShort) std::fputc('\n', file.get());
    return file;
}

// The single table of a read, written and flushed; a failed write sets
// `writeError` to its errno.
int PrintTable(std::FILE* out, BoardSampler& sampler, const LogColumns& columns, std::optional<int>& writeError) {
    const Reading reading = sampler.TakeForTable();
    std::string text = "channel  sensor type  raw count        value\n";
    for (std::size_t i = 0; i < columns.channels.size(); ++i) {
        // Two kinds of index meet here: raw counts and values go by position in the list, sensor
        // types by channel number. With channels 4 and 6, the second row reads values[1] but
        // SensorTypes()[6].
        const int16_t ch = columns.channels[i];
        char line[80];
        std::snprintf(line, sizeof line, "%7d  %11d  %9d  %11.6f\n", ch,
                      sampler.SensorTypes()[static_cast<std::size_t>(ch)], reading.raw[i], reading.values[i]);
        text += line;
    }
    // The fault text follows the rows in the same output, so a table written to a file holds it
    // too.
    if (reading.faults != 0) {
        text += "fault flags " + FaultWordText(reading.faults) + ": " + FaultNames(reading.faults) + "\n" +
                FaultAdvice(reading.faults);
    }
    if (!WriteFlushed(out, text)) {
        // Saved at once, because closing the file later may change errno.
        writeError = errno;
        return ExitFailed;
    }
    return reading.faults == 0 ? ExitOk : ExitFailed;
}

// Closes --output, if it is open.  Returns the errno of what failed: a
// write before (`writeError`, nothing when none failed) or else the close.
std::optional<int> CloseOutput(OutputFile& file, std::optional<int> writeError) {
    // The file is closed even after a failed write, but the earlier error is the one reported. The
    // result of fclose counts because buffered text may reach the disk only now, so a full disk
    // can first show here. With stdout there is no file, and `writeError` passes through.
    if (file && std::fclose(file.release()) != 0 && !writeError) return errno;
    return writeError;
}

// Says why the output failed, unless a reader closed its pipe.
void ReportOutputFailure(int error) {
    // With `pelmora read ... | head` the reader leaves on purpose, so no message is printed. The
    // callers still return ExitFailed.
    if (error != EPIPE) std::fprintf(stderr, "pelmora read: writing the output failed: %s\n", std::strerror(error));
}

// Chooses the writer by format. Only CSV uses `header`, and Table leaves the switch to choose
// between the live view and plain rows.
std::unique_ptr<LogWriter> WriterFor(const ReadSettings& s, const BoardChoice& board, std::FILE* out,
                                     const LogColumns& columns, bool header) {
    switch (s.format) {
        case Format::Csv: return MakeCsvLog(out, columns, header);
        case Format::JsonLines: return MakeJsonLinesLog(out, columns);
        case Format::Table: break;
    }
    // The live view redraws in place, which makes sense only on a terminal; --output or a
    // redirected stdout gets rows.
    if (!s.output && IsTerminal(out)) {
        LiveViewSetup setup;
        setup.title = "type ";
        setup.title += std::to_string(board.type->typeCode);
        setup.title += " at ";
        setup.title += FormatAddress(board.type->kind, board.address);
        setup.title += ", slot ";
        setup.title += std::to_string(board.slot);
        setup.interval = s.limits.interval;
        setup.unicode = TerminalShowsUtf8();
        setup.lines = TerminalLines(out);
        setup.columns = TerminalColumns(out);
        return MakeLiveView(out, columns, setup);
    }
    return MakeRowsLog(out, columns);
}

}  // namespace

// Goes from the command line to the board to the output, and returns at the first step that fails.
// After that, either PrintTable writes the one table or RunLog writes the log, and both ways end
// in CloseOutput, whose error turns the exit code into a failure.
int RunRead(const Args& args) {
    Options options("read", Usage, Description);
    DeclareOptions(options);
    if (const auto done = options.Parse(args)) return *done;
    ReadSettings s;
    if (const auto bad = Settle(options, s)) return *bad;
    const BoardChoice& choice = s.choice;
    const LogColumns columns{choice.slot, choice.type->typeCode, s.channels, s.raw};

    // One CSV or JSON Lines reading counts as a log as well: it uses a LogWriter and prints the
    // summary on stderr.
    const bool log = s.repeated || s.format != Format::Table;

    bool failed = false;
    // This copy goes through StartSimulation and is what gets attached, named in the failure text
    // and shown in the live view's title. Slot and channels still come from `choice`.
    BoardChoice attached = choice;
    // Kept in a local until the function returns, so that it outlives the sampler and the
    // readings.
    const auto bench = StartSimulation(options, attached, "read", failed);
    if (failed) return ExitFailed;
    const int32_t result = Attach(attached);
    if (result != 1) {
        // Never into a CSV or JSON Lines log on stdout.
        std::fputs(AttachFailureText(attached, result).c_str(), log ? stderr : stdout);
        return ExitFailed;
    }
    if (s.reset) ResetBoard(choice.slot);
    // One entry for each channel of the board, not only for those read, because it is indexed by
    // channel number.
    std::vector<int16_t> sensorTypes(static_cast<std::size_t>(choice.type->channelCount), DefaultSensorType);
    if (s.sensorType) {
        for (int16_t ch : s.channels) {
            SetSensorType(choice.slot, ch, *s.sensorType);
            sensorTypes[static_cast<std::size_t>(ch)] = *s.sensorType;
        }
    }
    BoardSampler sampler(columns, choice.type->channelCount, sensorTypes);

    // Opened once the board is there: a board that does not attach leaves
    // an existing log as it was.
    OutputFile file;
    bool header = true;
    if (s.output) {
        std::optional<int> failure;
        file = OpenOutput(s, columns, header, failure);
        // OpenOutput sets `failure` whenever it returns no file, so it can be read here.
        if (!file) return *failure;
    }
    // Borrowed: `file` stays the owner, and stdout is never closed here.
    std::FILE* out = file ? file.get() : stdout;
    if (!log) {
        std::optional<int> writeError;
        const int code = PrintTable(out, sampler, columns, writeError);
        if (const auto error = CloseOutput(file, writeError)) {
            ReportOutputFailure(*error);
            return ExitFailed;
        }
        return code;
    }

    // Only a log needs these. They come before the first row, so that an early Ctrl-C still ends
    // the log with its summary, and a closed pipe shows up as a failed write.
    CatchStopSignals();
    KeepRunningOnClosedPipe();
    const std::unique_ptr<LogWriter> writer = WriterFor(s, attached, out, columns, header);
    // Made after attaching, resetting and opening the file: its zero is the time of tick 0, and
    // the setup takes nothing from the duration.
    SteadyLogClock clock;
    const LogSummary summary = RunLog(s.limits, clock, StopRequested, [&] { return sampler.Take(); }, *writer);
    // RunLog has called the writer's End by now, so nothing more is written to the file. The errno
    // is passed on only when the output failed, since 0 would otherwise look like an error.
    const auto error = CloseOutput(file, summary.outputFailed ? std::optional(summary.outputError) : std::nullopt);
    // On stderr, so that it does not mix with rows on stdout. Printed before the error, so a
    // failed log still tells how far it got.
    std::fprintf(stderr, "pelmora read: %s\n", SummaryText(summary).c_str());
    if (error) {
        ReportOutputFailure(*error);
        return ExitFailed;
    }
    // `interrupted` is not asked: a log ended by Ctrl-C succeeds when none of its readings had a
    // fault.
    return summary.faulted == 0 ? ExitOk : ExitFailed;
}

}  // namespace pelmora::tool
