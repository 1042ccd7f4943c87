/*
 * Serves a simulated unit over UDP on a loopback address from a thread of its own. Serve receives
 * datagrams one at a time, and Handle runs each through the bus and processor and sends what the
 * current plan allows. The bench's setters and log readers share one mutex with Handle, so they
 * can be called while the unit is serving. Sending and delaying happen after that mutex is
 * released.
 */
#include "sim/ionet/IoNetUnitServer.h"

#include <array>
#include <utility>

#include "sim/ionet/LoopbackBinding.h"

namespace pelmora::sim {

namespace {
constexpr uint32_t PollUs = 20000;  // how often the serving thread looks at `stop`
}

IoNetUnitServer::IoNetUnitServer(std::unique_ptr<UnitBus> unitBus, Options options)
    : bus(std::move(unitBus)),
      processor(*bus, options.version),
      port(options.port),
      logRequests(options.logRequests) {
    // Each early return leaves the thread unstarted, and the destructor then has nothing to join.
    if (!layer.Started()) return;
    if (options.address == 0) {
        socket = BindFreeLoopback(port, address);
    } else if (IsLoopback(options.address)) {
        socket = platform::OsSocket::Open(platform::SocketKind::Udp);
        if (socket.Bind({options.address, port}) == platform::IoStatus::Done) {
            address = options.address;
        } else {
            socket.Close();
        }
    }
    if (!socket.Valid()) return;
    // The impostor's socket, for replies from another address.
    for (int tries = 0; tries < 8 && !foreignSocket.Valid(); ++tries) {
        uint32_t other = 0;
        foreignSocket = BindFreeLoopback(0, other);
        // A socket on the unit's own address could not pass for a foreign one, so it is closed and
        // the search goes on.
        if (other == address) foreignSocket.Close();
    }
    otherPortSocket = platform::OsSocket::Open(platform::SocketKind::Udp);
    // Port 0 lets the system pick a free port, so replies from here differ from the true ones in
    // port only.
    if (otherPortSocket.Bind({address, 0}) != platform::IoStatus::Done) otherPortSocket.Close();
    running = true;
    // Started last, because Serve uses the sockets set up above.
    thread = std::thread([this] { Serve(); });
}

IoNetUnitServer::~IoNetUnitServer() {
    stop = true;
    // The thread uses the members, so it must end before they are destroyed. An idle thread
    // notices stop within one poll interval.
    if (thread.joinable()) thread.join();
}

void IoNetUnitServer::Serve() {
    // Larger than any UDP datagram, so none is cut short.
    std::array<uint8_t, 65536> datagram{};
    while (!stop) {
        if (!socket.WaitReadable(PollUs)) continue;
        const platform::IoResult r = socket.ReceiveFrom(datagram);
        if (r.status != platform::IoStatus::Done) continue;
        Handle(std::span<const uint8_t>(datagram).first(r.length), r.from);
    }
}

// Spends the knobs for one datagram; the caller holds the mutex. A drop comes first and leaves the
// decoys untouched: with one drop and one decoy set, the first request is dropped and the second
// gets the decoy.
IoNetUnitServer::Plan IoNetUnitServer::TakePlan() {
    Plan plan;
    plan.action.delayMs = static_cast<uint32_t>(delay.count());
    plan.fromOtherPort = fromOtherPort;
    if (dropCount > 0) {
        --dropCount;
        plan.action.reply = UnitAction::Reply::Drop;
        return plan;
    }
    if (decoyCount > 0) {
        --decoyCount;
        plan.hasDecoy = true;
        plan.decoy = decoyKind;
        plan.sendTrue = !decoyReplaces;
    }
    return plan;
}

void IoNetUnitServer::Handle(std::span<const uint8_t> request, platform::Ipv4Endpoint from) {
    UnitAnswer answer;
    Plan plan;
    {
        std::lock_guard lock(mutex);
        // Logged before any policy or drop applies, so requests that get no reply are listed too.
        if (logRequests) log.push_back({{request.begin(), request.end()}, std::chrono::steady_clock::now(), from});
        const UnitAction decided = datagramPolicy ? datagramPolicy() : UnitAction{};
        answer = RunAsDecided(decided, *bus, processor, request);
        // The knobs count every datagram that reaches the unit, whatever the
        // bench's policy made of it.
        plan = TakePlan();
        if (!answer.reply) return;  // the unit answers nothing, or its reply is lost
        // The two delays add up: 30 ms from DelayReplies and 50 ms from the answer make 80 ms.
        plan.action.delayMs += answer.delayMs;
    }
    if (plan.action.reply != UnitAction::Reply::Answer) return;
    // Sleeps on the serving thread, so later datagrams wait their turn and replies keep the order
    // of the requests.
    if (plan.action.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(plan.action.delayMs));
    if (plan.hasDecoy) SendDecoy(plan.decoy, *answer.reply, from);
    if (!plan.sendTrue) return;
    ++repliesSent;  // counted first: the board may act on the reply at once
    (plan.fromOtherPort ? otherPortSocket : socket).SendTo(*answer.reply, from);
}

// Alters a copy, since the true reply may still have to follow. Decoys use their own choice of
// socket, whatever AnswerFromAnotherPort says.
void IoNetUnitServer::SendDecoy(Decoy decoy, const std::vector<uint8_t>& reply, platform::Ipv4Endpoint to) {
    std::vector<uint8_t> copy = reply;
    switch (decoy) {
        case Decoy::PreviousSequence: {
            // The sequence number is in the first two bytes, low byte first: 00 01 becomes FF 00,
            // and 0 wraps to FFFF.
            const auto previous = static_cast<uint16_t>((copy[0] | copy[1] << 8) - 1);
            copy[0] = static_cast<uint8_t>(previous & 0xFF);
            copy[1] = static_cast<uint8_t>(previous >> 8);
            socket.SendTo(copy, to);
            break;
        }
        case Decoy::WrongLength:
            copy.push_back(0xEE);
            socket.SendTo(copy, to);
            break;
        case Decoy::ForeignAddress: foreignSocket.SendTo(copy, to); break;
    }
}

void IoNetUnitServer::DropReplies(int count) {
    std::lock_guard lock(mutex);
    // Replaces what was left of an earlier count, so 0 cancels it.
    dropCount = count;
}

void IoNetUnitServer::DelayReplies(std::chrono::milliseconds d) {
    std::lock_guard lock(mutex);
    delay = d;
}

// Shares its settings with ReplaceReplies, so the later call of the two wins.
void IoNetUnitServer::PrecedeReplies(int count, Decoy decoy) {
    std::lock_guard lock(mutex);
    decoyCount = count;
    decoyKind = decoy;
    decoyReplaces = false;
}

void IoNetUnitServer::ReplaceReplies(int count, Decoy decoy) {
    std::lock_guard lock(mutex);
    decoyCount = count;
    decoyKind = decoy;
    decoyReplaces = true;
}

void IoNetUnitServer::AnswerFromAnotherPort(bool on) {
    std::lock_guard lock(mutex);
    fromOtherPort = on;
}

void IoNetUnitServer::SetDatagramPolicy(DatagramPolicy policy) {
    std::lock_guard lock(mutex);
    datagramPolicy = std::move(policy);
}

void IoNetUnitServer::Restart() {
    std::lock_guard lock(mutex);
    // Bus and processor restart under one lock, so no request meets only one of them restarted.
    // The log and the reply knobs are kept.
    bus->PowerCycle();
    processor.Restart();
}

std::vector<LoggedRequest> IoNetUnitServer::Requests() const {
    std::lock_guard lock(mutex);
    return log;
}

std::size_t IoNetUnitServer::RequestCount() const {
    std::lock_guard lock(mutex);
    return log.size();
}

std::vector<LoggedRequest> IoNetUnitServer::TakeRequests() {
    std::lock_guard lock(mutex);
    // Copying and emptying under one lock means no request can slip in between and be lost.
    return std::exchange(log, {});
}

void IoNetUnitServer::ClearLog() {
    std::lock_guard lock(mutex);
    log.clear();
}

}  // namespace pelmora::sim
