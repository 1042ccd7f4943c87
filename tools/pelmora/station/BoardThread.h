// The thread of one board of a station: it attaches the board, then waits
// for the sweeps handed to it and reads one at a time, posting each read
// (and the events it led to) to the run's mailbox.  A board whose call is
// still running takes no new sweep: the run records it as missing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "tools/pelmora/station/BoardReader.h"

namespace pelmora::tool::station {

// What a board's thread posts: its start-up (no sweep) or one sweep's read.
struct Posted {
    std::size_t board = 0;
    std::optional<uint64_t> sweep;
    BoardRead read;
    std::vector<StationEvent> events;
};

class Mailbox {
public:
    void Post(Posted posted);
    // What was posted, waiting at most `longest` for the first.
    std::vector<Posted> Take(std::chrono::nanoseconds longest);

private:
    std::mutex mutex;
    std::condition_variable posted;
    std::vector<Posted> items;
};

class BoardThread {
public:
    BoardThread(BoardReader& reader, std::size_t index, Mailbox& mailbox);
    ~BoardThread();  // after the call in progress, if any
    BoardThread(const BoardThread&) = delete;
    BoardThread& operator=(const BoardThread&) = delete;

    // Hands sweep `sweep` to the thread; false while it is busy.
    bool Dispatch(uint64_t sweep);

private:
    void Run();

    BoardReader& reader;
    std::size_t index;
    Mailbox& mailbox;
    std::mutex mutex;
    std::condition_variable wake;
    bool busy = true;  // with its start-up first
    bool quit = false;
    std::optional<uint64_t> job;
    std::thread thread;
};

}  // namespace pelmora::tool::station
