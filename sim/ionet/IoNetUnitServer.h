// A simulated IoNet unit on a real UDP socket: it receives request
// datagrams, runs each chain on its bus and answers with one reply
// datagram sent to wherever the request came from.
//
// For tests it can drop, delay or falsify replies (a copy carrying the
// previous sequence number, one byte too long, or sent from another
// loopback address), and it logs every request byte by byte.  All of it
// may be called while the unit is serving.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/ionet/UnitAction.h"
#include "sim/ionet/UnitBus.h"
#include "sim/ionet/UnitProcessor.h"
#include "sim/ionet/UnitProtocol.h"
#include "src/platform/OsSocket.h"

namespace pelmora::sim {

enum class Decoy : uint8_t {
    PreviousSequence,  // right length, the sequence number of the request before
    WrongLength,       // right sequence number, one byte too many
    ForeignAddress,    // the true reply, but sent from another address
};

struct LoggedRequest {
    std::vector<uint8_t> bytes;
    std::chrono::steady_clock::time_point received;
    platform::Ipv4Endpoint from;
};

class IoNetUnitServer {
public:
    struct Options {
        uint32_t address = 0;  // host byte order, loopback only; 0: any free loopback address
        uint16_t port = unit::ListenPort;
        uint16_t version = 0x0100;
        bool logRequests = true;
    };

    IoNetUnitServer(std::unique_ptr<UnitBus> bus, Options options);
    ~IoNetUnitServer();
    IoNetUnitServer(const IoNetUnitServer&) = delete;
    IoNetUnitServer& operator=(const IoNetUnitServer&) = delete;

    // False when no socket could be bound; the unit then serves nothing.
    bool Running() const { return running; }
    uint32_t Address() const { return address; }
    uint16_t Port() const { return port; }

    void DropReplies(int count);
    void DelayReplies(std::chrono::milliseconds delay);
    // Before each of the next `count` replies, sends a decoy.
    void PrecedeReplies(int count, Decoy decoy);
    // Sends only a decoy instead of each of the next `count` replies.
    void ReplaceReplies(int count, Decoy decoy);
    // Sends the true replies from another port of the unit's own address
    // (a unit may answer from any of its ports).
    void AnswerFromAnotherPort(bool on);
    // Switches the unit off and on.
    void Restart();
    // Asked for each datagram received, before it runs (a bench's fault
    // schedule); the unit then restarts, drops, delays or ignores as told.
    // Called with the unit's lock held: it must not call back into the unit.
    using DatagramPolicy = std::function<UnitAction()>;
    void SetDatagramPolicy(DatagramPolicy policy);

    std::vector<LoggedRequest> Requests() const;
    std::size_t RequestCount() const;
    // The log so far, which is then empty.
    std::vector<LoggedRequest> TakeRequests();
    // True replies the unit has sent (or is about to send).
    int RepliesSent() const { return repliesSent; }
    void ClearLog();

    // The unit's bus.  Its parts must lock by themselves when used while
    // the unit serves; WithBus runs `f` while no request is being served.
    UnitBus& Bus() { return *bus; }
    template <class F>
    auto WithBus(F&& f) {
        std::lock_guard lock(mutex);
        return f(*bus);
    }

private:
    // What the test's knobs make of the next reply: dropped or delayed as
    // any unit's faults are (a UnitAction), and falsified or sent from
    // another port as only this server can.
    struct Plan {
        UnitAction action;
        bool sendTrue = true;
        bool hasDecoy = false;
        Decoy decoy = Decoy::PreviousSequence;
        bool fromOtherPort = false;
    };
    void Serve();
    void Handle(std::span<const uint8_t> request, platform::Ipv4Endpoint from);
    Plan TakePlan();
    void SendDecoy(Decoy decoy, const std::vector<uint8_t>& reply, platform::Ipv4Endpoint to);

    platform::OsSocketLayer layer;
    std::unique_ptr<UnitBus> bus;
    UnitProcessor processor;
    platform::OsSocket socket;
    platform::OsSocket foreignSocket;
    platform::OsSocket otherPortSocket;  // the unit's address, a port of its own
    bool fromOtherPort = false;
    uint32_t address = 0;
    uint16_t port;
    bool logRequests;
    bool running = false;

    mutable std::mutex mutex;  // bus, processor, plans, log
    std::vector<LoggedRequest> log;
    DatagramPolicy datagramPolicy;
    int dropCount = 0;
    std::chrono::milliseconds delay{0};
    int decoyCount = 0;
    bool decoyReplaces = false;
    Decoy decoyKind = Decoy::PreviousSequence;
    std::atomic<int> repliesSent{0};

    std::atomic<bool> stop{false};
    std::thread thread;
};

}  // namespace pelmora::sim
