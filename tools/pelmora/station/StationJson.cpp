/*
 * Turns one board's read, one event or the station's setup into a JSON object, and keeps nothing
 * between calls. A read carries no channel names: its element i belongs to the i-th channel that
 * Logged() returns, so whoever fills a BoardRead must follow that same order. What has no value is
 * written as null rather than left out, so the keys depend on the setup and the `raw` flag, not on
 * how the read went.
 */
#include "tools/pelmora/station/StationJson.h"

#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"

namespace pelmora::tool::station {

const char* StateName(BoardRead::State state) {
    switch (state) {
        case BoardRead::State::Read: return "read";
        case BoardRead::State::Fault: return "fault";
        case BoardRead::State::Missing: return "missing";
    }
    return "?";
}

Json BoardReadJson(const BoardSetup& board, const BoardRead& read, bool raw) {
    // A faulted read still has its time and fault word; only a missing one turns both into null.
    const bool taken = read.state != BoardRead::State::Missing;
    Json out{{"state", StateName(read.state)},
             {"time", taken ? Json(Iso8601Utc(read.time)) : Json(nullptr)},
             {"fault_flags", taken ? Json(FaultWordText(read.faults)) : Json(nullptr)},
             {"faults", FaultNameList(read.faults)}};
    Json values = Json::object();
    Json counts = Json::object();
    const auto logged = board.Logged();
    for (std::size_t i = 0; i < logged.size(); ++i) {
        // `values` and `raw` are indexed only after a good read, so for the other states their
        // length does not matter.
        const bool has = read.state == BoardRead::State::Read;
        values[logged[i]->name] = has ? Json(read.values[i]) : Json(nullptr);
        if (raw) counts[logged[i]->name] = has ? Json(read.raw[i]) : Json(nullptr);
    }
    out["values"] = std::move(values);
    if (raw) out["raw"] = std::move(counts);
    return out;
}

Json EventJson(const StationEvent& event) {
    return Json{{"event", event.kind},
                {"time", Iso8601Utc(event.time)},
                {"board", event.board.empty() ? Json(nullptr) : Json(event.board)},
                {"fault_flags", FaultWordText(event.faults)},
                {"detail", event.detail}};
}

Json BoardsJson(const StationSetup& station) {
    Json boards = Json::array();
    for (const BoardSetup& b : station.boards) {
        Json channels = Json::array();
        for (const ChannelSetup* c : b.Logged()) {
            channels.push_back(Json{{"channel", c->number},
                                    {"name", c->name},
                                    {"sensor_type", c->sensorType ? Json(*c->sensorType) : Json(nullptr)},
                                    {"unit", c->unit}});
        }
        // The type pointer is followed without a check, so the station must be one whose board
        // types were found.
        boards.push_back(Json{{"name", b.name},
                              {"type", b.type->typeCode},
                              {"address", FormatAddress(b.type->kind, b.address)},
                              {"slot", b.slot},
                              {"channels", std::move(channels)}});
    }
    return boards;
}

}  // namespace pelmora::tool::station
