// A fault in a bench file: { kind = "...", after = SECONDS or
// after_requests = N, for = SECONDS or for_requests = N, delay = SECONDS
// (delay_replies), module = M (a unit's module) }.
#include <array>

#include "sim/bench/BenchKeys.h"
#include "sim/bench/BenchNames.h"

namespace pelmora::sim {

namespace {

constexpr double LongestTime = 1e9;       // seconds: more than thirty years
constexpr int64_t MostRequests = 1000000000000000;
constexpr double LongestDelay = 60.0;     // seconds; anything past 0.2 s is a lost reply to the library

enum class Applies : uint8_t { Both, BoardsOnly, UnitsOnly };

struct FaultName {
    FaultKind kind;
    Applies applies;
    bool modulePart;         // concerns a unit's module processor
    bool completesCommands;  // a board under it still completes commands (so for_requests can end it)
};

// ReadFault accepts a kind only if it has a row here, even if FaultKindName knows its word. The
// stuck_low row, for example, allows it in both sections and lets it name a unit's module, but a
// board under it cannot count requests to its end.
constexpr FaultName Names[] = {
    {FaultKind::NoBoard, Applies::Both, true, false},
    {FaultKind::StuckLow, Applies::Both, true, false},
    {FaultKind::SlowReady, Applies::Both, true, false},
    {FaultKind::SlowReply, Applies::Both, true, true},
    {FaultKind::ResetNeverClears, Applies::Both, true, false},
    {FaultKind::ResetIgnored, Applies::Both, true, true},
    {FaultKind::RefuseRegistration, Applies::BoardsOnly, false, false},
    {FaultKind::DropReplies, Applies::UnitsOnly, false, true},
    {FaultKind::DelayReplies, Applies::UnitsOnly, false, true},
    {FaultKind::Silent, Applies::UnitsOnly, false, true},
    {FaultKind::Restart, Applies::UnitsOnly, false, true},
};

constexpr std::string_view Vocabulary[] = {"kind", "after", "after_requests", "for", "for_requests", "delay", "module"};

std::string KindList() {
    std::string out;
    for (const FaultName& n : Names) out += (out.empty() ? "" : ", ") + std::string(FaultKindName(n.kind));
    return out;
}

}  // namespace

// Carries on past a problem, so that one run reports as many as it can; `good` records whether
// anything went wrong, and a fault that is not good comes back as nothing. A new check must
// therefore clear `good` as well as report.
std::optional<FaultConfig> ReadFault(const toml::table& table, const EntryShape& shape, Problems& problems) {
    TomlEntry entry(table, "a fault", problems);
    const bool unit = shape.kind == BenchKind::Unit;
    bool good = true;
    const FaultName* name = nullptr;
    if (const auto text = entry.Text("kind")) {
        for (const FaultName& n : Names) {
            if (FaultKindName(n.kind) == *text) name = &n;
        }
        if (name == nullptr) {
            problems.At(PlaceOf(*table.get("kind")), "unknown fault '" + *text + "' (the faults are " + KindList() + ")");
        } else if (name->applies == Applies::BoardsOnly && unit) {
            problems.At(PlaceOf(*table.get("kind")),
                        "'" + *text + "' is a fault of local-bus boards (the kernel driver registers them), not of units");
            // Treated as unknown from here on, so the checks that depend on the kind add no
            // follow-on messages.
            name = nullptr;
        } else if (name->applies == Applies::UnitsOnly && !unit) {
            problems.At(PlaceOf(*table.get("kind")), "'" + *text + "' is a fault of network units only");
            name = nullptr;
        }
    } else if (!entry.Has("kind")) {
        entry.Missing("kind", KindList());
    }
    // Also covers a kind that is not a string, which leaves `name` null. This must come before the
    // checks below, since they only ever clear `good`.
    good = name != nullptr;

    FaultConfig f;
    f.where = entry.Place();
    if (name != nullptr) f.kind = name->kind;
    // Blames the second key when both are given, as with after = 2 and after_requests = 5; having
    // neither is allowed.
    const auto eitherOr = [&](std::string_view a, std::string_view b) {
        if (entry.Has(a) && entry.Has(b)) {
            entry.Refuse(b, "give '" + std::string(a) + "' or '" + std::string(b) + "', not both");
            good = false;
        }
    };
    eitherOr("after", "after_requests");
    eitherOr("for", "for_requests");
    // Here and below, Has separates a key left out, which is fine, from one with a bad value,
    // which spoils the fault.
    if (entry.Has("after")) {
        f.afterSeconds = entry.Number("after", 0.0, LongestTime);
        good = good && f.afterSeconds;
    }
    if (entry.Has("after_requests")) {
        f.afterRequests = entry.Integer("after_requests", 0, MostRequests);
        good = good && f.afterRequests;
    }
    if (entry.Has("for")) {
        f.forSeconds = entry.Number("for", 0.0, LongestTime, true);
        good = good && f.forSeconds;
    }
    if (entry.Has("for_requests")) {
        // A unit counts each datagram it receives, even those it does not answer, so there a count
        // of requests can still run out. Hence for_requests = 5 with stuck_low is refused on a
        // board and accepted on a unit.
        if (name != nullptr && !unit && !name->completesCommands) {
            entry.Refuse("for_requests", "a board under '" + std::string(FaultKindName(name->kind)) +
                                             "' completes no more commands, so it would never end; give 'for' in seconds");
            good = false;
        } else {
            // A length starts at 1, while after_requests may be 0, which means from the first
            // request.
            f.forRequests = entry.Integer("for_requests", 1, MostRequests);
            good = good && f.forRequests;
        }
    }
    if (name != nullptr && name->kind == FaultKind::DelayReplies) {
        if (const auto d = entry.Number("delay", 0.0, LongestDelay, true)) {
            f.delay = *d;
        } else {
            if (!entry.Has("delay")) entry.Missing("delay", "seconds by which each reply is late");
            good = false;
        }
    } else if (name != nullptr) {
        entry.Refuse("delay", "only 'delay_replies' takes a delay");
        // Refuse complains only if the key is there and does not touch `good`, so that is done
        // here.
        good = good && !entry.Has("delay");
    } else {
        entry.Take("delay");  // without a known kind there is nothing to check it against
    }
    if (entry.Has("module")) {
        if (!unit) {
            entry.Refuse("module", "only a network unit has modules");
            good = false;
        } else if (name != nullptr && !name->modulePart) {
            std::string why = "'";  // appended: GCC 12 -O3 warns falsely (-Wrestrict) on "'" + std::string
            why += FaultKindName(name->kind);
            why += "' concerns the whole unit";
            entry.Refuse("module", why);
            good = false;
        } else if (const auto m = entry.Integer("module", 0, shape.modules - 1)) {
            // Type 431 has two modules, so it takes 0 or 1; 2 is out of range.
            f.module = static_cast<int>(*m);
        } else {
            good = false;
        }
    }
    // Comes before the return, so that misspelt keys are reported for a refused fault too.
    entry.RefuseUnknown(Vocabulary);
    if (!good) return std::nullopt;
    return f;
}

}  // namespace pelmora::sim
