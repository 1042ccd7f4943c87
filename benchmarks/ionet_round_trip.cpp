// One IoNet command is one request and one reply.  This measures, in one
// run, GetAllSensors on a type 431 (a 43-byte request, a 34-byte reply)
// beside a bare blocking sendto/recv of the same sizes on a plain socket,
// both against the same minimal responder of our own (it answers any
// datagram with 34 bytes under the request's sequence number), so that
// only the library's share differs.
//
// The two cases are interleaved call by call in a shuffled order: in a
// fixed order the case that follows an idle responder would pay its slow
// wake-up.  Latency is measured on one thread; throughput with several
// threads at once, each with a board, a bare socket and a responder of its
// own, as calls per second of each case over the time spent in its calls.
//
// A bare request whose reply does not come within a second (a datagram
// lost) fails the run with a message instead of waiting for ever; the exit
// code is then 1.
//
//   ionet_round_trip [--calls N] [--threads T] [--runs R]
//   ionet_round_trip --only bare|library [--calls N]   (one case alone, for strace)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "src/api/Library.h"
#include "sim/ionet/LoopbackBinding.h"
#include "src/net/IoNetProtocol.h"
#include "pelmora.h"
#include "src/platform/OsPlatform.h"
#include "src/platform/OsSocket.h"

namespace {

using namespace pelmora;
using Clock = std::chrono::steady_clock;

constexpr std::size_t RequestBytes = 43;
constexpr std::size_t ReplyBytes = 34;
constexpr uint32_t ServePollUs = 20000;
constexpr int ReplyTimeoutSeconds = 1;  // a bare exchange's wait for its reply

// Answers every datagram on the unit port of a loopback address of its own
// with 34 bytes, the first two copied from the datagram.
class Responder {
public:
    Responder() {
        socket = sim::BindFreeLoopback(net::IoNetUnitPort, address);
        if (socket.Valid()) thread = std::thread([this] { Serve(); });
    }
    ~Responder() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    bool Running() const { return socket.Valid(); }
    uint32_t Address() const { return address; }

private:
    void Serve() {
        std::array<uint8_t, 1500> in{};
        std::array<uint8_t, ReplyBytes> out{};
        while (!stop) {
            if (!socket.WaitReadable(ServePollUs)) continue;
            const platform::IoResult r = socket.ReceiveFrom(in);
            if (r.status != platform::IoStatus::Done || r.length < 2) continue;
            out[0] = in[0];
            out[1] = in[1];
            socket.SendTo(out, r.from);
        }
    }

    platform::OsSocketLayer layer;
    platform::OsSocket socket;
    uint32_t address = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};

// A plain blocking UDP exchange with the responder: sendto, then recv,
// which gives up after ReplyTimeoutSeconds.
class BareClient {
public:
    explicit BareClient(uint32_t responder) : fd(socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) {
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(responder);
        to.sin_port = htons(net::IoNetUnitPort);
        timeval timeout{};
        timeout.tv_sec = ReplyTimeoutSeconds;
        if (fd >= 0 && setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
            std::fprintf(stderr, "ionet_round_trip: no receive time-out on the bare socket: %s\n", std::strerror(errno));
            close(fd);
            fd = -1;
        }
    }
    ~BareClient() {
        if (fd >= 0) close(fd);
    }
    BareClient(const BareClient&) = delete;
    BareClient& operator=(const BareClient&) = delete;

    bool Exchange() {
        ++sequence;
        request[0] = static_cast<uint8_t>(sequence & 0xFF);
        request[1] = static_cast<uint8_t>(sequence >> 8);
        if (fd < 0) return false;
        if (sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) !=
            static_cast<ssize_t>(request.size())) {
            std::fprintf(stderr, "ionet_round_trip: a bare request was not sent: %s\n", std::strerror(errno));
            return false;
        }
        const ssize_t received = recv(fd, reply.data(), reply.size(), 0);
        if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            std::fprintf(stderr, "ionet_round_trip: no reply to a bare request within %d s (a datagram lost)\n",
                         ReplyTimeoutSeconds);
            return false;
        }
        if (received < 0) {
            std::fprintf(stderr, "ionet_round_trip: a bare reply was not received: %s\n", std::strerror(errno));
            return false;
        }
        return received == static_cast<ssize_t>(ReplyBytes);
    }

private:
    int fd;
    sockaddr_in to{};
    std::array<uint8_t, RequestBytes> request{};
    std::array<uint8_t, 1500> reply{};
    uint16_t sequence = 0;
};

enum Case : int { Bare = 0, Library = 1 };

struct Timings {
    std::array<std::vector<double>, 2> callUs;  // per case, microseconds per call
    bool failed = false;
};

// `calls` of each case on one thread, in a shuffled order, against the
// board of `slot` and a bare client of the same responder.
Timings Interleaved(int32_t slot, uint32_t responder, int calls, unsigned seed) {
    Timings t;
    BareClient bare(responder);
    std::vector<Case> order(static_cast<std::size_t>(2 * calls));
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i % 2 == 0 ? Bare : Library;
    std::mt19937 shuffle(seed);
    std::shuffle(order.begin(), order.end(), shuffle);
    std::array<double, 16> values{};
    for (Case c : order) {
        const Clock::time_point start = Clock::now();
        if (c == Bare) {
            if (!bare.Exchange()) t.failed = true;
        } else {
            GetAllSensors(slot, values.data());
        }
        t.callUs[static_cast<std::size_t>(c)].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    if (GetFaultFlags(slot) != 0) t.failed = true;
    return t;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

double Sum(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s;
}

int Argument(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    }
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int calls = Argument(argc, argv, "--calls", 30000);
    const int threads = std::clamp(Argument(argc, argv, "--threads", 8), 1, 16);
    const int runs = Argument(argc, argv, "--runs", 3);

    LibraryLoad(platform::SystemPlatform());
    std::vector<std::unique_ptr<Responder>> responders;
    for (int i = 0; i < threads; ++i) {
        responders.push_back(std::make_unique<Responder>());
        if (!responders.back()->Running() || SetBoardAttr(static_cast<uint32_t>(i), 431, responders.back()->Address()) != 1) {
            std::fprintf(stderr, "no responder or board %d\n", i);
            return 1;
        }
    }

    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--only") != 0) continue;
        const bool library = std::strcmp(argv[i + 1], "library") == 0;
        BareClient bare(responders[0]->Address());
        std::array<double, 16> values{};
        bool failed = false;
        for (int n = 0; n < calls && !failed; ++n) {
            if (library) {
                GetAllSensors(0, values.data());
            } else {
                failed = !bare.Exchange();
            }
        }
        failed = failed || GetFaultFlags(0) != 0;
        SetBoardAttr(0, 0, 0);
        LibraryUnload();
        return failed ? 1 : 0;
    }

    std::printf("GetAllSensors on a type 431 against bare sendto/recv of 43 and 34 bytes, one minimal responder\n");
    std::printf("%d calls of each case per run, interleaved in a shuffled order\n\n", calls);
    bool anyFailed = false;
    for (int run = 1; run <= runs; ++run) {
        // Latency: one thread.
        const Timings one = Interleaved(0, responders[0]->Address(), calls, static_cast<unsigned>(run));
        const double bareMedian = Median(one.callUs[Bare]);
        const double libraryMedian = Median(one.callUs[Library]);

        // Throughput: every thread with its own board and responder.
        std::vector<Timings> many(static_cast<std::size_t>(threads));
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i) {
            workers.emplace_back([&, i] {
                many[static_cast<std::size_t>(i)] = Interleaved(i, responders[static_cast<std::size_t>(i)]->Address(),
                                                                calls / 4, static_cast<unsigned>(100 * run + i));
            });
        }
        for (std::thread& w : workers) w.join();
        std::array<double, 2> callsPerSecond{};
        bool failed = one.failed;
        for (int c : {Bare, Library}) {
            double seconds = 0;
            std::size_t n = 0;
            for (const Timings& t : many) {
                seconds += Sum(t.callUs[static_cast<std::size_t>(c)]) * 1e-6;
                n += t.callUs[static_cast<std::size_t>(c)].size();
                failed = failed || t.failed;
            }
            // Each thread spends its share of the time in each case: the
            // rate of all threads together is n over the time per thread.
            callsPerSecond[static_cast<std::size_t>(c)] = static_cast<double>(n) / (seconds / threads);
        }
        anyFailed = anyFailed || failed;
        std::printf("run %d: latency median %.2f us bare, %.2f us library: %.3f of bare%s\n", run, bareMedian,
                    libraryMedian, libraryMedian / bareMedian, failed ? "  (A CALL FAILED)" : "");
        std::printf("       %d threads: %.0f calls/s bare, %.0f calls/s library: %.3f of bare\n", threads,
                    callsPerSecond[Bare], callsPerSecond[Library], callsPerSecond[Library] / callsPerSecond[Bare]);
    }
    for (int i = 0; i < threads; ++i) SetBoardAttr(static_cast<uint32_t>(i), 0, 0);
    LibraryUnload();
    return anyFailed ? 1 : 0;
}
