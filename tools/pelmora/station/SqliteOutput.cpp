// The SQLite log of a station (libsqlite3): the schema of
// docs/station-files.md, created when the file is new and kept when it is
// appended to (every run has a row of its own, its `run` number in every
// other table).  WAL journal with synchronous=FULL, and a transaction
// committed at most CommitEvery after its first write: after a kill or a
// power cut the file opens and holds every committed sweep.  Names and
// texts reach SQL only as bound parameters.
#include <sqlite3.h>

#include <chrono>
#include <memory>

#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/station/StationOutput.h"

namespace pelmora::tool::station {

namespace {

// Turns the calls of a station run into rows of one SQLite file. Begin opens the file, makes the
// tables, writes the run's own rows and prepares four inserts; it must succeed before Sweep or
// Event is called, as these use the prepared statements unchecked. Sweep and Event bind their
// rows, run them through Step and join the open transaction or start one, and Idle commits it once
// it is old enough. End writes the totals into the run's row, commits and closes. A failing SQLite
// call leaves its message in `error` and makes the method return false.
constexpr auto CommitEvery = std::chrono::milliseconds(500);

// Run at each Begin; IF NOT EXISTS leaves the tables of an appended file as they are. The columns
// of `runs` from `ended` on stay NULL until End fills them, so a NULL there marks a run that did
// not reach its end.
const char* const Schema = R"sql(
CREATE TABLE IF NOT EXISTS runs (
  run INTEGER PRIMARY KEY,
  run_id TEXT NOT NULL UNIQUE,
  station TEXT NOT NULL,
  started TEXT NOT NULL,
  interval_s REAL NOT NULL,
  raw INTEGER NOT NULL,
  bench TEXT,
  ended TEXT,
  sweeps INTEGER,
  missing_reads INTEGER,
  faulted_reads INTEGER,
  interrupted INTEGER);
CREATE TABLE IF NOT EXISTS boards (
  run INTEGER NOT NULL REFERENCES runs(run),
  board INTEGER NOT NULL,
  name TEXT NOT NULL,
  type INTEGER NOT NULL,
  address TEXT NOT NULL,
  slot INTEGER NOT NULL,
  PRIMARY KEY (run, board));
CREATE TABLE IF NOT EXISTS channels (
  run INTEGER NOT NULL,
  board INTEGER NOT NULL,
  channel INTEGER NOT NULL,
  name TEXT NOT NULL,
  sensor_type INTEGER,
  unit TEXT NOT NULL,
  logged INTEGER NOT NULL,
  PRIMARY KEY (run, board, channel));
CREATE TABLE IF NOT EXISTS sweeps (
  run INTEGER NOT NULL,
  sweep INTEGER NOT NULL,
  due TEXT NOT NULL,
  due_ms INTEGER NOT NULL,
  PRIMARY KEY (run, sweep));
CREATE TABLE IF NOT EXISTS reads (
  run INTEGER NOT NULL,
  sweep INTEGER NOT NULL,
  board INTEGER NOT NULL,
  state TEXT NOT NULL,
  time TEXT,
  time_ms INTEGER,
  fault_flags INTEGER,
  PRIMARY KEY (run, sweep, board));
CREATE TABLE IF NOT EXISTS samples (
  run INTEGER NOT NULL,
  sweep INTEGER NOT NULL,
  board INTEGER NOT NULL,
  channel INTEGER NOT NULL,
  value REAL NOT NULL,
  raw INTEGER,
  PRIMARY KEY (run, sweep, board, channel)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS events (
  run INTEGER NOT NULL,
  time TEXT NOT NULL,
  time_ms INTEGER NOT NULL,
  kind TEXT NOT NULL,
  board INTEGER,
  fault_flags INTEGER NOT NULL,
  detail TEXT NOT NULL);
)sql";

// Cut to whole milliseconds, not rounded: 1.9996 s after the epoch gives 1999.
int64_t UnixMs(WallTime time) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

struct DatabaseCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// `open` and the shared statements have no lock, so calls must come from one thread at a time.
class SqliteOutput final : public StationOutput {
public:
    explicit SqliteOutput(std::string filePath) : path(std::move(filePath)) {}

    bool Begin(const RunInfo& info) override {
        run = info;
        sqlite3* opened = nullptr;
        const int rc = sqlite3_open_v2(path.c_str(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Taken over before rc is looked at: SQLite usually hands out a handle even when opening
        // fails, and it must be closed and holds the message Fail() reads.
        db.reset(opened);
        if (rc != SQLITE_OK) return Fail();
        // Another connection's lock is waited for up to 5 s, with the calling thread blocked,
        // before a statement fails as busy.
        sqlite3_busy_timeout(db.get(), 5000);
        if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=FULL") || !Exec(Schema)) return false;
        // Begun without Transaction(), so `open` stays false; the Commit() at the end of Begin
        // closes it whatever its age, and the run, its boards and its channels appear in the file
        // together.
        if (!Exec("BEGIN")) return false;
        Statement insertRun = Prepare(
            "INSERT INTO runs (run_id, station, started, interval_s, raw, bench) VALUES (?, ?, ?, ?, ?, ?)");
        if (!insertRun) return false;
        // run_id is UNIQUE, so a run id the file already holds makes this insert fail, and Begin
        // with it.
        BindText(insertRun, 1, run.runId);
        BindText(insertRun, 2, run.station->name);
        BindText(insertRun, 3, Iso8601Utc(run.started));
        sqlite3_bind_double(insertRun.get(), 4, std::chrono::duration<double>(run.station->interval).count());
        sqlite3_bind_int(insertRun.get(), 5, run.raw ? 1 : 0);
        // A parameter that is not bound is stored as NULL, here for a run without a bench.
        if (!run.bench.empty()) BindText(insertRun, 6, run.bench);
        if (!Step(insertRun)) return false;
        // `run` is an INTEGER PRIMARY KEY and so the rowid itself. It must be fetched before
        // DescribeBoards(), whose inserts change the last rowid.
        runRow = sqlite3_last_insert_rowid(db.get());
        if (!DescribeBoards()) return false;
        insertSweep = Prepare("INSERT INTO sweeps (run, sweep, due, due_ms) VALUES (?, ?, ?, ?)");
        insertRead = Prepare("INSERT INTO reads (run, sweep, board, state, time, time_ms, fault_flags) VALUES (?, ?, ?, ?, ?, ?, ?)");
        insertSample = Prepare("INSERT INTO samples (run, sweep, board, channel, value, raw) VALUES (?, ?, ?, ?, ?, ?)");
        insertEvent = Prepare("INSERT INTO events (run, time, time_ms, kind, board, fault_flags, detail) VALUES (?, ?, ?, ?, ?, ?, ?)");
        if (!insertSweep || !insertRead || !insertSample || !insertEvent) return false;
        // The run and its boards are there from the start.
        return Commit();
    }

    bool Sweep(const SweepRecord& record) override {
        if (!Transaction()) return false;
        const auto sweep = static_cast<sqlite3_int64>(record.sweep);
        sqlite3_bind_int64(insertSweep.get(), 1, runRow);
        sqlite3_bind_int64(insertSweep.get(), 2, sweep);
        BindText(insertSweep, 3, Iso8601Utc(record.due));
        sqlite3_bind_int64(insertSweep.get(), 4, UnixMs(record.due));
        if (!Step(insertSweep)) return false;
        for (std::size_t i = 0; i < record.boards.size(); ++i) {
            const BoardRead& read = record.boards[i];
            const auto board = static_cast<int>(i);
            sqlite3_bind_int64(insertRead.get(), 1, runRow);
            sqlite3_bind_int64(insertRead.get(), 2, sweep);
            sqlite3_bind_int(insertRead.get(), 3, board);
            // SQLITE_STATIC makes no copy: the text from StateName must stay valid until Step has
            // cleared the bindings.
            sqlite3_bind_text(insertRead.get(), 4, StateName(read.state), -1, SQLITE_STATIC);
            // A missing board still gets its row, with time, time_ms and fault_flags NULL.
            if (read.state != BoardRead::State::Missing) {
                BindText(insertRead, 5, Iso8601Utc(read.time));
                sqlite3_bind_int64(insertRead.get(), 6, UnixMs(read.time));
                sqlite3_bind_int64(insertRead.get(), 7, read.faults);
            }
            if (!Step(insertRead)) return false;
            if (read.state != BoardRead::State::Read) continue;
            // Values are indexed by place in the logged list, not by channel number: if Logged()
            // gives channels 1 and 3, c = 1 stores values[1] under channel 3.
            const auto logged = run.station->boards[i].Logged();
            for (std::size_t c = 0; c < logged.size(); ++c) {
                sqlite3_bind_int64(insertSample.get(), 1, runRow);
                sqlite3_bind_int64(insertSample.get(), 2, sweep);
                sqlite3_bind_int(insertSample.get(), 3, board);
                sqlite3_bind_int(insertSample.get(), 4, logged[c]->number);
                sqlite3_bind_double(insertSample.get(), 5, read.values[c]);
                if (run.raw) sqlite3_bind_int(insertSample.get(), 6, read.raw[c]);
                if (!Step(insertSample)) return false;
            }
        }
        // Called only after the last row, so that the time limit cannot commit half a sweep.
        return Idle();
    }

    bool Event(const StationEvent& event) override {
        if (!Transaction()) return false;
        sqlite3_bind_int64(insertEvent.get(), 1, runRow);
        BindText(insertEvent, 2, Iso8601Utc(event.time));
        sqlite3_bind_int64(insertEvent.get(), 3, UnixMs(event.time));
        BindText(insertEvent, 4, event.kind);
        // The board's index is the number it has in `boards`. A name that matches none, as for an
        // event of the whole station, leaves the column NULL.
        for (std::size_t i = 0; i < run.station->boards.size(); ++i) {
            if (run.station->boards[i].name == event.board) sqlite3_bind_int(insertEvent.get(), 5, static_cast<int>(i));
        }
        sqlite3_bind_int64(insertEvent.get(), 6, event.faults);
        BindText(insertEvent, 7, event.detail);
        return Step(insertEvent) && Idle();
    }

    bool Idle() override {
        // The age is looked at only when a call comes in, so the caller must keep calling between
        // sweeps for the limit to hold.
        if (!open || std::chrono::steady_clock::now() - openedAt < CommitEvery) return true;
        return Commit();
    }

    bool End(const RunSummary& summary) override {
        // There is no database before Begin, nor after an End that has closed it.
        if (!db) return false;
        // Joins a transaction still open, so the last sweeps and the totals are committed
        // together.
        if (!Transaction()) return false;
        Statement finish = Prepare(
            "UPDATE runs SET ended = ?, sweeps = ?, missing_reads = ?, faulted_reads = ?, interrupted = ? WHERE run = ?");
        if (!finish) return false;
        BindText(finish, 1, Iso8601Utc(std::chrono::system_clock::now()));
        sqlite3_bind_int64(finish.get(), 2, static_cast<sqlite3_int64>(summary.sweeps));
        sqlite3_bind_int64(finish.get(), 3, static_cast<sqlite3_int64>(summary.missingReads));
        sqlite3_bind_int64(finish.get(), 4, static_cast<sqlite3_int64>(summary.faultedReads));
        sqlite3_bind_int(finish.get(), 5, summary.interrupted ? 1 : 0);
        sqlite3_bind_int64(finish.get(), 6, runRow);
        if (!Step(finish) || !Commit()) return false;
        // sqlite3_close refuses while a statement is unfinalized, so all five go first. release()
        // then gives up the handle, and the destructor does not close it again.
        finish.reset();
        insertSweep.reset();
        insertRead.reset();
        insertSample.reset();
        insertEvent.reset();
        if (sqlite3_close(db.release()) != SQLITE_OK) {
            error = path + ": the database did not close";
            return false;
        }
        return true;
    }

private:
    // Needs runRow and runs inside Begin's transaction. A board's number is its index in the
    // station's list, the same number Sweep and Event write; channels that are not logged are
    // listed too, with logged = 0.
    bool DescribeBoards() {
        Statement board = Prepare("INSERT INTO boards (run, board, name, type, address, slot) VALUES (?, ?, ?, ?, ?, ?)");
        Statement channel = Prepare(
            "INSERT INTO channels (run, board, channel, name, sensor_type, unit, logged) VALUES (?, ?, ?, ?, ?, ?, ?)");
        if (!board || !channel) return false;
        for (std::size_t i = 0; i < run.station->boards.size(); ++i) {
            const BoardSetup& b = run.station->boards[i];
            sqlite3_bind_int64(board.get(), 1, runRow);
            sqlite3_bind_int(board.get(), 2, static_cast<int>(i));
            BindText(board, 3, b.name);
            sqlite3_bind_int(board.get(), 4, b.type->typeCode);
            BindText(board, 5, FormatAddress(b.type->kind, b.address));
            sqlite3_bind_int(board.get(), 6, b.slot);
            if (!Step(board)) return false;
            for (const ChannelSetup& c : b.channels) {
                sqlite3_bind_int64(channel.get(), 1, runRow);
                sqlite3_bind_int(channel.get(), 2, static_cast<int>(i));
                sqlite3_bind_int(channel.get(), 3, c.number);
                BindText(channel, 4, c.name);
                if (c.sensorType) sqlite3_bind_int(channel.get(), 5, *c.sensorType);
                BindText(channel, 6, c.unit);
                sqlite3_bind_int(channel.get(), 7, c.logged ? 1 : 0);
                if (!Step(channel)) return false;
            }
        }
        return true;
    }

    // The clock starts at the BEGIN and later writes do not restart it. With a sweep every 200 ms,
    // those at 0, 200 and 400 ms share a transaction and the one at 600 ms commits it.
    bool Transaction() {
        if (open) return true;
        if (!Exec("BEGIN")) return false;
        open = true;
        openedAt = std::chrono::steady_clock::now();
        return true;
    }
    bool Commit() {
        open = false;
        return Exec("COMMIT");
    }
    // sqlite3_exec runs every statement in the string, which Schema relies on. Its message is
    // SQLite's memory: copied into `error`, then freed here.
    bool Exec(const char* sql) {
        char* message = nullptr;
        if (sqlite3_exec(db.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
        error = path + ": " + (message != nullptr ? message : sqlite3_errmsg(db.get()));
        sqlite3_free(message);
        return false;
    }
    // On failure the result is empty and `error` is set, so callers test the statement before
    // binding to it.
    Statement Prepare(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) != SQLITE_OK) Fail();
        return Statement(statement);
    }
    // SQLITE_TRANSIENT has SQLite copy the text at once; callers pass temporaries, such as the
    // result of Iso8601Utc, that are gone before Step runs.
    static void BindText(const Statement& statement, int index, const std::string& text) {
        sqlite3_bind_text(statement.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // Runs an insert or update and readies it for the next.
    bool Step(const Statement& statement) {
        const int rc = sqlite3_step(statement.get());
        sqlite3_reset(statement.get());
        // A reset keeps the bindings. Without this, a missing board's row would take the time and
        // faults of the board written before it.
        sqlite3_clear_bindings(statement.get());
        return rc == SQLITE_DONE || Fail();
    }
    // Reads the connection's latest error, so it must be called before another SQLite call
    // replaces it. It returns false for callers to pass on.
    bool Fail() {
        error = path + ": " + (db ? sqlite3_errmsg(db.get()) : "cannot be opened");
        return false;
    }

    std::string path;
    RunInfo run;
    std::unique_ptr<sqlite3, DatabaseCloser> db;  // declared first: closed after its statements
    sqlite3_int64 runRow = 0;
    Statement insertSweep, insertRead, insertSample, insertEvent;
    bool open = false;
    std::chrono::steady_clock::time_point openedAt;
};

}  // namespace

// Does not touch the file yet; that is left to Begin.
std::unique_ptr<StationOutput> MakeSqliteOutput(const std::string& path) { return std::make_unique<SqliteOutput>(path); }

}  // namespace pelmora::tool::station
