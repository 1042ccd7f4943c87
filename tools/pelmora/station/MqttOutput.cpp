// The MQTT output of a station (libmosquitto): each sweep one JSON message
// per board to <prefix>/<station>/<board>, with the run id and the sweep
// number, so that a subscriber can drop the duplicates a reconnect may
// bring.  The client's own network thread connects, keeps the connection
// alive and reconnects after a pause that grows from 1 s to 30 s; this
// side keeps every message until the broker has it (sent, for QoS 0;
// acknowledged, for QoS 1), up to the queue limit of the station file,
// and sends again what was in flight when the connection went.  Beyond
// the limit the oldest messages are dropped, counted and reported as an
// event.
//
// The callbacks run on the client's thread and only note acknowledgements
// and connection changes under a lock of their own; the queue is the run
// thread's alone, so that no lock is held across a call into the client.
#include <mosquitto.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

#include "tools/pelmora/LogText.h"
#include "tools/pelmora/station/StationJson.h"

namespace pelmora::tool::station {

namespace {

constexpr unsigned FirstReconnectPause = 1;  // seconds
constexpr unsigned LongestReconnectPause = 30;
constexpr auto DrainAtEnd = std::chrono::seconds(5);

// libmosquitto's global state, set up while any client lives.
class MosquittoLibrary {
public:
    MosquittoLibrary() { mosquitto_lib_init(); }
    ~MosquittoLibrary() { mosquitto_lib_cleanup(); }
    MosquittoLibrary(const MosquittoLibrary&) = delete;
    MosquittoLibrary& operator=(const MosquittoLibrary&) = delete;
};

struct ClientDestroyer {
    void operator()(mosquitto* client) const { mosquitto_destroy(client); }
};

// User and password: the credentials file's first two lines, or else the
// environment.  Never the command line, where every user of the machine
// sees them.
bool Credentials(const MqttSetup& setup, std::string& user, std::string& password, std::string& error) {
    if (!setup.credentialsFile.empty()) {
        std::ifstream in(setup.credentialsFile);
        if (!in || !std::getline(in, user)) {
            error = "cannot read the credentials file " + setup.credentialsFile;
            return false;
        }
        std::getline(in, password);
        return true;
    }
    if (const char* u = std::getenv("PELMORA_MQTT_USERNAME")) user = u;
    if (const char* p = std::getenv("PELMORA_MQTT_PASSWORD")) password = p;
    return true;
}

class MqttOutput final : public StationOutput {
public:
    explicit MqttOutput(MqttSetup mqttSetup) : setup(std::move(mqttSetup)) {}

    ~MqttOutput() override { Stop(); }

    bool Begin(const RunInfo& info) override {
        run = info;
        const std::string id = setup.clientId.empty()
                                   ? "pelmora-" + run.station->name + "-" + std::to_string(getpid())
                                   : setup.clientId;
        client.reset(mosquitto_new(id.c_str(), true, this));
        if (!client) return Failed("the MQTT client could not be made");
        std::string user, password;
        if (!Credentials(setup, user, password, error)) return false;
        if (!user.empty() && mosquitto_username_pw_set(client.get(), user.c_str(), password.c_str()) != MOSQ_ERR_SUCCESS) {
            return Failed("the MQTT user could not be set");
        }
        if (!setup.tlsCaFile.empty() || !setup.tlsCaPath.empty()) {
            const auto text = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
            const int rc = mosquitto_tls_set(client.get(), text(setup.tlsCaFile), text(setup.tlsCaPath),
                                             text(setup.tlsCertFile), text(setup.tlsKeyFile), nullptr);
            if (rc != MOSQ_ERR_SUCCESS) return Failed(std::string("TLS settings refused: ") + mosquitto_strerror(rc));
            mosquitto_tls_insecure_set(client.get(), setup.tlsInsecure);
        }
        mosquitto_connect_callback_set(client.get(), OnConnect);
        mosquitto_disconnect_callback_set(client.get(), OnDisconnect);
        mosquitto_publish_callback_set(client.get(), OnPublish);
        mosquitto_reconnect_delay_set(client.get(), FirstReconnectPause, LongestReconnectPause, true);
        // A broker not there yet is no failure: the client's thread keeps trying.
        const int rc = mosquitto_connect_async(client.get(), setup.host.c_str(), setup.port, setup.keepAlive);
        if (rc != MOSQ_ERR_SUCCESS) {
            std::fprintf(stderr, "pelmora log: MQTT broker %s:%d not reached yet (%s); trying again\n",
                         setup.host.c_str(), setup.port, mosquitto_strerror(rc));
        }
        if (mosquitto_loop_start(client.get()) != MOSQ_ERR_SUCCESS) return Failed("the MQTT client's thread did not start");
        looping = true;
        return true;
    }

    bool Sweep(const SweepRecord& record) override {
        for (std::size_t i = 0; i < record.boards.size(); ++i) {
            const BoardSetup& board = run.station->boards[i];
            Json message{{"run", run.runId},
                         {"station", run.station->name},
                         {"board", board.name},
                         {"sweep", record.sweep},
                         {"due", Iso8601Utc(record.due)}};
            message.update(BoardReadJson(board, record.boards[i], run.raw));
            queue.push_back(Message{setup.topicPrefix + "/" + run.station->name + "/" + board.name, message.dump(), -1});
        }
        while (queue.size() > setup.queueLimit) {
            const int mid = queue.front().mid;
            if (mid >= 0) inFlight.erase(mid);
            queue.pop_front();
            if (mid == -2) continue;  // the broker had it already
            ++dropped;
            ++droppedSinceNotice;
        }
        return Idle();
    }

    bool Event(const StationEvent&) override { return true; }

    bool Idle() override {
        TakeCallbacks();
        if (connected) SendWaiting();
        return true;
    }

    std::vector<StationEvent> Notices() override {
        std::vector<StationEvent> out;
        out.swap(notices);
        if (droppedSinceNotice > 0) {
            out.push_back(StationEvent{std::chrono::system_clock::now(), "mqtt_dropped", {}, 0,
                                       std::to_string(droppedSinceNotice) + " messages dropped beyond the queue limit of " +
                                           std::to_string(setup.queueLimit) + " (" + std::to_string(dropped) + " in this run)"});
            droppedSinceNotice = 0;
        }
        return out;
    }

    bool End(const RunSummary&) override {
        // What is queued goes out while the broker is there, for a while.
        const auto until = std::chrono::steady_clock::now() + DrainAtEnd;
        while (!queue.empty() && std::chrono::steady_clock::now() < until) {
            Idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!queue.empty()) {
            std::fprintf(stderr, "pelmora log: %zu MQTT messages were not taken by the broker %s:%d\n", queue.size(),
                         setup.host.c_str(), setup.port);
        }
        Stop();
        return true;
    }

private:
    struct Message {
        std::string topic;
        std::string payload;
        int mid;  // while in flight; -1 before it is sent
    };

    static void OnConnect(mosquitto*, void* self, int rc) {
        auto& out = *static_cast<MqttOutput*>(self);
        const std::lock_guard lock(out.noted);
        out.connectedNow = rc == 0;
        ++out.connections;
    }
    static void OnDisconnect(mosquitto*, void* self, int) {
        auto& out = *static_cast<MqttOutput*>(self);
        const std::lock_guard lock(out.noted);
        out.connectedNow = false;
        ++out.connections;
    }
    static void OnPublish(mosquitto*, void* self, int mid) {
        auto& out = *static_cast<MqttOutput*>(self);
        const std::lock_guard lock(out.noted);
        out.acknowledged.push_back(mid);
    }

    // The acknowledgements first (of messages sent before a disconnect),
    // then the state of the connection.
    void TakeCallbacks() {
        std::vector<int> acks;
        bool nowConnected = false;
        uint64_t changes = 0;
        {
            const std::lock_guard lock(noted);
            acks.swap(acknowledged);
            nowConnected = connectedNow;
            changes = connections;
        }
        for (int mid : acks) {
            const auto it = inFlight.find(mid);
            if (it == inFlight.end()) continue;
            it->second->mid = -2;  // taken by the broker
            inFlight.erase(it);
        }
        while (!queue.empty() && queue.front().mid == -2) queue.pop_front();
        if (changes != seenConnections) {
            seenConnections = changes;
            // Whatever was in flight on a connection that went is sent again.
            for (auto& [mid, message] : inFlight) message->mid = -1;
            inFlight.clear();
            if (nowConnected != connected) {
                notices.push_back(StationEvent{std::chrono::system_clock::now(),
                                               nowConnected ? "mqtt_connected" : "mqtt_disconnected", {}, 0,
                                               "broker " + setup.host + ":" + std::to_string(setup.port)});
            }
            connected = nowConnected;
        }
    }

    void SendWaiting() {
        for (Message& m : queue) {
            if (m.mid != -1) continue;
            int mid = 0;
            const int rc = mosquitto_publish(client.get(), &mid, m.topic.c_str(), static_cast<int>(m.payload.size()),
                                             m.payload.data(), setup.qos, false);
            if (rc != MOSQ_ERR_SUCCESS) return;  // the connection went: the callback says so
            m.mid = mid;
            inFlight[mid] = &m;
        }
    }

    void Stop() {
        if (!client) return;
        if (looping) {
            mosquitto_disconnect(client.get());
            mosquitto_loop_stop(client.get(), false);
            looping = false;
        }
        client.reset();
    }

    bool Failed(std::string why) {
        error = "MQTT " + setup.host + ":" + std::to_string(setup.port) + ": " + std::move(why);
        return false;
    }

    MqttSetup setup;
    RunInfo run;
    MosquittoLibrary library;
    std::unique_ptr<mosquitto, ClientDestroyer> client;
    bool looping = false;

    // The run thread's: the queue (a deque keeps its elements in place, so
    // that the in-flight map may point at them), what is in flight by mid.
    std::deque<Message> queue;
    std::map<int, Message*> inFlight;
    bool connected = false;
    uint64_t seenConnections = 0;
    uint64_t dropped = 0;
    uint64_t droppedSinceNotice = 0;
    std::vector<StationEvent> notices;

    // The callbacks', under `noted`.
    std::mutex noted;
    std::vector<int> acknowledged;
    bool connectedNow = false;
    uint64_t connections = 0;
};

}  // namespace

std::unique_ptr<StationOutput> MakeMqttOutput(const MqttSetup& setup) { return std::make_unique<MqttOutput>(setup); }

}  // namespace pelmora::tool::station
