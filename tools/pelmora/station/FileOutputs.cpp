// The file logs of a station: CSV, one row per sweep under a header of
// "board.channel" columns (and, asked for, a second header line of unit
// labels); JSON Lines, a line for the run, one per sweep and one per
// event.  Every line is flushed as it is written, so that a log cut short
// holds every sweep before it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"
#include "tools/pelmora/station/StationJson.h"

namespace pelmora::tool::station {

namespace {

// Writes a station's records to text files in two formats over one shared base, which opens,
// writes and closes the file and keeps the error text. Both formats open their file in Begin,
// write a line per sweep and close it in End. They keep a copy of the run's description, whose
// pointer to the station must stay valid until then. Boards are matched with their records by
// position, so a record has to list them in the station's order.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

class FileOutput : public StationOutput {
protected:
    FileOutput(std::string filePath, const char* fileMode) : path(std::move(filePath)), mode(fileMode) {}

    // Like Put and Close, it reports failure by returning false with the reason left in error.
    bool Open() {
        file.reset(std::fopen(path.c_str(), mode));
        return file != nullptr || Fail();
    }
    bool Put(const std::string& text) { return WriteFlushed(file.get(), text) || Fail(); }
    bool Close() {
        // release() gives the file up before it is closed, so the deleter does not close it again.
        // The result matters because closing may still write buffered data and fail.
        if (file && std::fclose(file.release()) != 0) return Fail();
        return true;
    }
    bool Fail() {
        // Reads errno, so it has to follow the failed call with nothing in between that could
        // change it.
        error = path + ": " + std::strerror(errno);
        return false;
    }

    std::string path;
    const char* mode;
    std::unique_ptr<std::FILE, FileCloser> file;
};

class CsvOutput final : public FileOutput {
public:
    // Mode "w" empties an existing file: a CSV log holds one run, under one header.
    CsvOutput(std::string filePath, bool withUnits) : FileOutput(std::move(filePath), "w"), unitsRow(withUnits) {}

    bool Begin(const RunInfo& info) override {
        run = info;
        if (!Open()) return false;
        std::string header = "sweep,due_time";
        // Grows in step with the header. With units wanted, one board b and a channel t in degC
        // give "sweep,due_time,b/time,b/fault_flags,b.t" over "units,UTC,UTC,,degC".
        std::string units = "units,UTC";
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "," + std::string.
        const auto column = [&header](const std::string& board, const char* separator, const std::string& name) {
            header += ',';
            header += board;
            header += separator;
            header += name;
        };
        for (const BoardSetup& b : run.station->boards) {
            column(b.name, "/", "time");
            column(b.name, "/", "fault_flags");
            // Two cells: UTC for the time column and an empty one for the fault flags, which have
            // no unit.
            units += ",UTC,";
            for (const ChannelSetup* c : b.Logged()) {
                column(b.name, ".", c->name);
                units += ',';
                units += c->unit;
            }
            // Raw columns come after all the values of the same board, not beside each value.
            // Sweep must fill its cells in this order.
            if (!run.raw) continue;
            for (const ChannelSetup* c : b.Logged()) {
                column(b.name, ".", c->name + "/raw");
                units += ",count";
            }
        }
        header += '\n';
        if (unitsRow) {
            header += units;
            header += '\n';
        }
        return Put(header);
    }

    // Writes every cell of the header's layout even without data, so the columns stay aligned. For
    // a missing board with one channel, sweep 7 becomes the number, the due time, an empty time,
    // "missing" and an empty value.
    bool Sweep(const SweepRecord& record) override {
        std::string row = std::to_string(record.sweep) + "," + Iso8601Utc(record.due);
        for (std::size_t i = 0; i < record.boards.size(); ++i) {
            const BoardRead& read = record.boards[i];
            const std::size_t logged = run.station->boards[i].Logged().size();
            const bool taken = read.state != BoardRead::State::Missing;
            row += ",";
            if (taken) row += Iso8601Utc(read.time);
            row += ",";
            row += taken ? FaultWordText(read.faults) : "missing";
            // A faulted read has a time and a fault word but no values, so read.values may be
            // indexed only in the Read state.
            const bool has = read.state == BoardRead::State::Read;
            for (std::size_t c = 0; c < logged; ++c) {
                row += ',';
                if (has) row += ShortestNumber(read.values[c]);
            }
            if (!run.raw) continue;
            for (std::size_t c = 0; c < logged; ++c) {
                row += ',';
                if (has) row += std::to_string(read.raw[c]);
            }
        }
        row += '\n';
        return Put(row);
    }

    // The table has no place for events, so they are accepted and left out.
    bool Event(const StationEvent&) override { return true; }
    bool End(const RunSummary&) override { return Close(); }

private:
    bool unitsRow;
    RunInfo run;
};

class JsonLinesOutput final : public FileOutput {
public:
    // Mode "a" keeps earlier runs in the file; the run's id on every line tells them apart.
    explicit JsonLinesOutput(std::string filePath) : FileOutput(std::move(filePath), "a") {}

    bool Begin(const RunInfo& info) override {
        run = info;
        if (!Open()) return false;
        Json line{{"run", run.runId},
                  {"station", run.station->name},
                  {"started", Iso8601Utc(run.started)},
                  {"interval_s", std::chrono::duration<double>(run.station->interval).count()},
                  {"raw", run.raw},
                  {"bench", run.bench.empty() ? Json(nullptr) : Json(run.bench)},
                  {"boards", BoardsJson(*run.station)}};
        return Put(line.dump() + "\n");
    }

    bool Sweep(const SweepRecord& record) override {
        // Made an object from the start, so it is one even if no board is added.
        Json boards = Json::object();
        for (std::size_t i = 0; i < record.boards.size(); ++i) {
            const BoardSetup& b = run.station->boards[i];
            boards[b.name] = BoardReadJson(b, record.boards[i], run.raw);
        }
        Json line{{"run", run.runId}, {"sweep", record.sweep}, {"due", Iso8601Utc(record.due)}, {"boards", std::move(boards)}};
        return Put(line.dump() + "\n");
    }

    bool Event(const StationEvent& event) override {
        Json line{{"run", run.runId}};
        // The event's fields join the run's id at the same level, not in a nested object.
        line.update(EventJson(event));
        return Put(line.dump() + "\n");
    }

    bool End(const RunSummary& summary) override {
        Json line{{"run", run.runId},
                  {"end", Iso8601Utc(std::chrono::system_clock::now())},
                  {"sweeps", summary.sweeps},
                  {"missing_reads", summary.missingReads},
                  {"faulted_reads", summary.faultedReads},
                  {"skipped_sweeps", summary.skippedSweeps},
                  {"interrupted", summary.interrupted}};
        // If writing fails, Close is not called, which keeps the first error text; the file is
        // then closed when the output is destroyed.
        return Put(line.dump() + "\n") && Close();
    }

private:
    RunInfo run;
};

}  // namespace

// Nothing is opened here: a bad path shows up when Begin is called.
std::unique_ptr<StationOutput> MakeCsvOutput(const std::string& path, bool unitsRow) {
    return std::make_unique<CsvOutput>(path, unitsRow);
}

std::unique_ptr<StationOutput> MakeJsonLinesOutput(const std::string& path) {
    return std::make_unique<JsonLinesOutput>(path);
}

}  // namespace pelmora::tool::station
