/*
 * Runs a station's sweeps on the calling thread and hands their results to the outputs. RunStation
 * sends each due tick to the board threads, and their answers come back through one mailbox that
 * only this thread empties, so the records, the counts and the calls to the outputs need no lock
 * here. Sweeps holds each record until its last awaited answer is in. It shares the RunSummary
 * with the loop, whose outputFailed flag ends the run.
 */
#include "tools/pelmora/station/StationRun.h"

#include <cstdio>
#include <map>
#include <random>

#include "tools/pelmora/LogText.h"
#include "tools/pelmora/station/BoardThread.h"

namespace pelmora::tool::station {

namespace {

// How long the run waits at most between looks at its stop request and
// the outputs' chores.
constexpr std::chrono::nanoseconds Slice = std::chrono::milliseconds(20);

// The run's side: records waiting for their boards, written in order.
class Sweeps {
public:
    Sweeps(std::vector<std::unique_ptr<StationOutput>>& all, RunSummary& runSummary)
        : outputs(all), summary(runSummary) {}

    bool Failed() const { return summary.outputFailed; }
    bool Waiting() const { return !pending.empty(); }

    // With `awaited` 0 the record is complete at once, all boards missing, and goes out as soon as
    // no earlier sweep is pending.
    void Open(SweepRecord record, std::size_t awaited) {
        const uint64_t n = record.sweep;
        pending.emplace(n, Pending{std::move(record), awaited});
        WriteReady();
    }

    // Events are passed on as they arrive, so a board's event can reach the outputs before the
    // record of the sweep it came with. A post without a sweep carries only events.
    void Take(std::vector<Posted>& posts) {
        for (Posted& p : posts) {
            for (const StationEvent& e : p.events) Event(e);
            if (!p.sweep) continue;
            const auto it = pending.find(*p.sweep);
            if (it == pending.end()) continue;
            if (p.read.state == BoardRead::State::Fault) ++summary.faultedReads;
            it->second.record.boards[p.board] = std::move(p.read);
            --it->second.awaited;
        }
        WriteReady();
    }

    void Chores() {
        for (auto& output : outputs) {
            for (const StationEvent& e : output->Notices()) Event(e);
        }
        Each([](StationOutput& o) { return o.Idle(); });
    }

    void Event(const StationEvent& event) {
        Each([&](StationOutput& o) { return o.Event(event); });
    }

    // The first failure stops the call for the outputs after it and turns every later call into a
    // no-op. Records are still erased from `pending` then, so the final wait can end.
    template <class F>
    void Each(F call) {
        if (summary.outputFailed) return;
        for (auto& output : outputs) {
            if (call(*output)) continue;
            std::fprintf(stderr, "pelmora log: an output failed: %s\n", output->Error().c_str());
            summary.outputFailed = true;
            return;
        }
    }

private:
    struct Pending {
        SweepRecord record;
        std::size_t awaited;
    };

    // Only the lowest sweep number is looked at: if sweep 7 still waits for a board and sweep 8 is
    // complete, both stay, and the answer for 7 releases 7 and then 8.
    void WriteReady() {
        while (!pending.empty() && pending.begin()->second.awaited == 0) {
            const SweepRecord& record = pending.begin()->second.record;
            Each([&](StationOutput& o) { return o.Sweep(record); });
            pending.erase(pending.begin());
        }
    }

    std::vector<std::unique_ptr<StationOutput>>& outputs;
    RunSummary& summary;
    std::map<uint64_t, Pending> pending;
};

}  // namespace

std::string NewRunId() {
    std::random_device random;
    // Two 32-bit draws fill the high and low halves; %016llx keeps leading zeros, so the id has a
    // fixed width.
    const uint64_t id = (static_cast<uint64_t>(random()) << 32) ^ random();
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(id));
    return text;
}

RunSummary RunStation(const StationSetup& station, const RunInfo& run, const RunLimits& limits, LogClock& clock,
                      const std::function<bool()>& stop, std::vector<std::unique_ptr<StationOutput>>& outputs) {
    RunSummary summary;
    Sweeps sweeps(outputs, summary);
    sweeps.Each([&](StationOutput& o) { return o.Begin(run); });

    // Readers and mailbox are declared outside the block of the threads, so they outlive the
    // threads that were handed references to them.
    std::vector<std::unique_ptr<BoardReader>> readers;
    for (const BoardSetup& board : station.boards) {
        readers.push_back(std::make_unique<BoardReader>(board, station, run.raw, clock));
    }
    Mailbox mailbox;
    {
        std::vector<std::unique_ptr<BoardThread>> threads;
        for (std::size_t i = 0; i < readers.size(); ++i) {
            threads.push_back(std::make_unique<BoardThread>(*readers[i], i, mailbox));
        }
        // Every board attached and set up, each on its thread, before the first sweep.
        for (std::size_t started = 0; started < threads.size();) {
            // Counts posts, not boards: it relies on one post from each thread before anything is
            // dispatched.
            std::vector<Posted> posts = mailbox.Take(Slice);
            started += posts.size();
            sweeps.Take(posts);
        }

        const TickSchedule schedule(station.interval);
        // Taken after the start, so slow attaching does not make the first sweeps late. The wall
        // clock is read once, so due times stay evenly spaced even if the system clock is set
        // during the run.
        const std::chrono::nanoseconds base = clock.Elapsed();
        const WallTime wallBase = clock.Wall();
        uint64_t tick = 0;
        while (!sweeps.Failed()) {
            if (limits.count && summary.sweeps >= *limits.count) break;
            // The limit is exclusive: at 100 ms and a duration of 1 s, ticks 0 to 9 run and tick
            // 10, due at 1 s, ends the loop. Tick 0 runs however short the duration.
            if (limits.duration && tick > 0 && schedule.TimeOf(tick) >= *limits.duration) break;
            bool stopped = false;
            for (;;) {
                // Chores and the stop request come before the time check, so they get their turn
                // on every sweep even when the run is behind.
                sweeps.Chores();
                if (stop()) {
                    stopped = true;
                    break;
                }
                const std::chrono::nanoseconds left = base + schedule.TimeOf(tick) - clock.Elapsed();
                if (left <= std::chrono::nanoseconds::zero()) break;
                std::vector<Posted> posts = mailbox.Take(std::min(left, Slice));
                sweeps.Take(posts);
            }
            if (stopped) {
                summary.interrupted = true;
                break;
            }
            SweepRecord record;
            record.sweep = tick;
            record.due = wallBase + std::chrono::duration_cast<WallTime::duration>(schedule.TimeOf(tick));
            record.boards.resize(threads.size());
            std::size_t awaited = 0;
            for (std::size_t i = 0; i < threads.size(); ++i) {
                if (threads[i]->Dispatch(tick)) {
                    ++awaited;
                } else {
                    // The board's slot keeps its default state, Missing.
                    ++summary.missingReads;
                }
            }
            summary.lastElapsed = clock.Elapsed() - base;
            ++summary.sweeps;
            // A fast answer cannot arrive too early: it stays in the mailbox until this thread
            // takes it, after the record is open.
            sweeps.Open(std::move(record), awaited);
            const TickSchedule::Next next = schedule.After(tick, clock.Elapsed() - base);
            summary.skippedSweeps += next.skipped;
            tick = next.tick;
        }
        // The calls in progress end (the library bounds every one), and
        // their sweeps are written whole.
        while (sweeps.Waiting()) {
            std::vector<Posted> posts = mailbox.Take(Slice);
            sweeps.Take(posts);
        }
    }
    sweeps.Chores();
    for (auto& output : outputs) {
        // Every output is ended, even after a failure, but only the run's first failure is
        // printed.
        if (!output->End(summary) && !summary.outputFailed) {
            std::fprintf(stderr, "pelmora log: an output failed: %s\n", output->Error().c_str());
            summary.outputFailed = true;
        }
    }
    return summary;
}

std::string RunSummaryText(const RunSummary& summary) {
    const double seconds = ElapsedSeconds(summary.lastElapsed);
    // n sweeps span n - 1 intervals: 120 sweeps with the last at 1.19 s give 119 / 1.19 = 100 per
    // second.
    const double rate = seconds > 0.0 ? static_cast<double>(summary.sweeps - 1) / seconds : 0.0;
    char text[240];
    std::snprintf(text, sizeof text,
                  "%llu sweeps in %.3f s (%.1f per second), %llu board reads missing (overruns), %llu with a fault, "
                  "%llu sweeps skipped",
                  static_cast<unsigned long long>(summary.sweeps), seconds, rate,
                  static_cast<unsigned long long>(summary.missingReads),
                  static_cast<unsigned long long>(summary.faultedReads),
                  static_cast<unsigned long long>(summary.skippedSweeps));
    std::string out = text;
    if (summary.interrupted) out += ", interrupted";
    if (summary.outputFailed) out += ", an output failed";
    return out;
}

}  // namespace pelmora::tool::station
