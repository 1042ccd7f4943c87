/*
 * Runs a board's calls on a thread of its own and carries the results back through a mailbox.
 * Dispatch leaves one sweep number for Run, which reads the board and posts the outcome. The busy
 * flag, guarded by the mutex, keeps a second sweep from being queued.
 */
#include "tools/pelmora/station/BoardThread.h"

namespace pelmora::tool::station {

void Mailbox::Post(Posted item) {
    {
        const std::lock_guard lock(mutex);
        items.push_back(std::move(item));
    }
    posted.notify_one();
}

std::vector<Posted> Mailbox::Take(std::chrono::nanoseconds longest) {
    std::unique_lock lock(mutex);
    // The condition also covers items posted before the wait began. When the time runs out, the
    // result is empty.
    posted.wait_for(lock, longest, [this] { return !items.empty(); });
    std::vector<Posted> out;
    out.swap(items);
    return out;
}

// The thread is the last member, so everything Run uses is set up before it starts.
BoardThread::BoardThread(BoardReader& boardReader, std::size_t boardIndex, Mailbox& box)
    : reader(boardReader), index(boardIndex), mailbox(box), thread([this] { Run(); }) {}

BoardThread::~BoardThread() {
    {
        const std::lock_guard lock(mutex);
        quit = true;
    }
    wake.notify_one();
    thread.join();
}

bool BoardThread::Dispatch(uint64_t sweep) {
    {
        const std::lock_guard lock(mutex);
        if (busy) return false;
        busy = true;
        job = sweep;
    }
    wake.notify_one();
    return true;
}

void BoardThread::Run() {
    Posted start;
    start.board = index;
    reader.Start(start.events);
    {
        // Idle before the post: the run may dispatch as soon as it has it.
        const std::lock_guard lock(mutex);
        busy = false;
    }
    mailbox.Post(std::move(start));
    for (;;) {
        uint64_t sweep = 0;
        {
            std::unique_lock lock(mutex);
            // A sweep already handed over is still read and posted after quit.
            wake.wait(lock, [this] { return quit || job.has_value(); });
            if (!job) return;  // quit, and nothing handed over
            sweep = *job;
            job.reset();
        }
        Posted done;
        done.board = index;
        done.sweep = sweep;
        done.read = reader.Read(done.events);
        {
            const std::lock_guard lock(mutex);
            busy = false;
        }
        mailbox.Post(std::move(done));
    }
}

}  // namespace pelmora::tool::station
