// The simulated library loads itself on a simulated platform with the bench
// that the environment variable PELMORA_BENCH names (a bench file), or the
// built-in bench (the one `pelmora demo` shows) when it is not set.
//
// At load the file is read and the bench built, nothing more: no thread is
// started and no socket opened (a unit's socket opens with the first
// datagram sent to it).  A file that cannot be read or is not a valid bench
// is reported once on standard error, and the platform then refuses every
// attach with OpenFault, so that an application never silently runs
// against something else than its bench.
//
// With PELMORA_BENCH_LOG set, every command a simulated board receives and
// every datagram a unit receives is written to that file, one line each:
// the time on the bench's clock, the board or unit (its place in the bench
// and its type and address) and the bytes.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "sim/bench/Bench.h"
#include "sim/bench/BenchParser.h"
#include "sim/bench/BuiltInBench.h"
#include "sim/bench/Ipv4Text.h"
#include "src/api/EntryPlatform.h"
#include "sim/base/Environment.h"
#include "src/platform/LineFile.h"
#include "src/platform/NeverDestroyed.h"
#include "sim/platform/SimulatedPlatform.h"

namespace pelmora::sim {

namespace {

constexpr const char* BenchVariable = "PELMORA_BENCH";
constexpr const char* LogVariable = "PELMORA_BENCH_LOG";

std::string HexAddress(uint32_t a) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(a));
    return text;
}

// The bench log: one line per command or datagram, each handed to the
// system in one write as it comes (the trace's line file), so that a
// program's tests can read it while the program runs and lines of
// different threads never mix.
class BenchLog {
public:
    explicit BenchLog(const std::string& path) : file(path) {}

    bool Open() { return file.Open(); }

    void Write(double seconds, const std::string& who, std::span<const uint8_t> bytes) {
        std::string line;
        char time[32];
        std::snprintf(time, sizeof time, "%.3f", seconds);
        line += time;
        line += ' ';
        line += who;
        line += ':';
        for (uint8_t b : bytes) {
            char two[4];
            std::snprintf(two, sizeof two, " %02X", static_cast<unsigned>(b));
            line += two;
        }
        line += '\n';
        file.Write(line);
    }

private:
    platform::LineFile file;
};

// A unit of the bench as the platform serves it: the bench runs the request
// with the unit's faults.
class ServedBenchUnit final : public ServedUnit {
public:
    ServedBenchUnit(Bench& b, uint32_t a, BenchLog* l, std::string n)
        : bench(b), address(a), log(l), name(std::move(n)) {}

    UnitAnswer Answer(std::span<const uint8_t> request) override {
        if (log != nullptr) log->Write(bench.Seconds(), name, request);
        return bench.Serve(address, request);
    }

private:
    Bench& bench;
    uint32_t address;
    BenchLog* log;
    std::string name;
};

class BenchDirectory final : public UnitDirectory {
public:
    ServedUnit* UnitAt(uint32_t address) override {
        for (const auto& [at, unit] : units) {
            if (at == address) return unit.get();
        }
        return nullptr;
    }
    std::vector<std::pair<uint32_t, std::unique_ptr<ServedBenchUnit>>> units;
};

class SimulatedLibrary {
public:
    SimulatedLibrary() {
        try {
            Build();
        } catch (const std::exception& e) {
            Refuse(std::string("the simulated bench could not be built: ") + e.what());
        } catch (...) {
            Refuse("the simulated bench could not be built");
        }
    }

    SimulatedPlatform& Platform() { return platform; }

private:
    void Build() {
        BenchConfig config;
        if (const auto path = base::EnvironmentVariable(BenchVariable); path && !path->empty()) {
            BenchParse parsed = ParseBenchFile(*path);
            if (!parsed.Ok()) {
                std::string message;
                for (const BenchProblem& p : parsed.problems) message += p.Text() + "\n";
                Refuse(message + "(" + BenchVariable + "=" + *path + ")");
                return;
            }
            config = std::move(*parsed.bench);
        } else {
            config = BuiltInBench();
        }
        if (const auto path = base::EnvironmentVariable(LogVariable); path && !path->empty()) {
            log = std::make_unique<BenchLog>(*path);
            if (!log->Open()) {
                Refuse(std::string("the bench log ") + *path + " cannot be written (" + LogVariable + ")");
                return;
            }
        }
        bench = std::make_unique<Bench>(config, platform);
        std::vector<uint32_t> addresses;
        for (std::size_t i = 0; i < bench->UnitCount(); ++i) {
            BenchUnit& unit = bench->Unit(i);
            const std::string name = "unit " + std::to_string(i + 1) + " (" + std::to_string(unit.Config().type) +
                                     " at " + Ipv4Text(unit.Address()) + ")";
            directory.units.emplace_back(unit.Address(),
                                         std::make_unique<ServedBenchUnit>(*bench, unit.Address(), log.get(), name));
            addresses.push_back(unit.Address());
        }
        if (log) WatchBoards();
        platform.UseBench(bench->Driver(), directory, addresses);
    }

    void WatchBoards() {
        for (std::size_t i = 0; i < bench->BoardCount(); ++i) {
            BenchBoard& board = bench->Board(i);
            const std::string name = "board " + std::to_string(i + 1) + " (" + std::to_string(board.Config().type) +
                                     " at " + HexAddress(board.AttachAddress()) + ")";
            board.Firmware().Update([&](BoardSettings& s) {
                s.commandWatcher = [this, name](std::span<const uint8_t> command) {
                    log->Write(bench->Seconds(), name, command);
                };
            });
        }
    }

    // Said once, on standard error, each line marked as the simulated
    // library's; then every attach fails with OpenFault.
    void Refuse(const std::string& why) {
        std::string text;
        std::size_t from = 0;
        while (from < why.size()) {
            std::size_t end = why.find('\n', from);
            if (end == std::string::npos) end = why.size();
            if (end > from) text += "pelmora-sim: " + why.substr(from, end - from) + "\n";
            from = end + 1;
        }
        text += "pelmora-sim: every attach fails with OpenFault (0x08)\n";
        std::fputs(text.c_str(), stderr);
        std::fflush(stderr);
        platform.RefuseEverything();
    }

    SimulatedPlatform platform;
    std::unique_ptr<BenchLog> log;
    std::unique_ptr<Bench> bench;
    BenchDirectory directory;
};

}  // namespace

}  // namespace pelmora::sim

namespace pelmora {

platform::Platform& EntryPlatform() {
    static platform::NeverDestroyed<sim::SimulatedLibrary> library;
    return library->Platform();
}

}  // namespace pelmora
