// A channel's signal in a bench file: { raw = N }, or { signal = "sine",
// ... } with the parameters of that signal, none missing, none extra.
#include <array>
#include <limits>

#include "sim/bench/BenchKeys.h"
#include "sim/bench/BenchNames.h"

namespace pelmora::sim {

namespace {

constexpr double Huge = 1e9;  // far beyond any count, period or phase that makes sense

// One row of the table that ReadSignal checks an entry against. A kind has at most two required
// and two optional parameters.
struct SignalKind {
    SignalConfig::Kind kind;
    std::array<std::string_view, 2> required;  // empty names unused
    std::array<std::string_view, 2> optional;
};

// Raw must stay first: ReadSignal starts from Kinds[0] when the entry has no 'signal' key.
constexpr SignalKind Kinds[] = {
    {SignalConfig::Kind::Raw, {"raw", ""}, {"", ""}},
    {SignalConfig::Kind::Sine, {"amplitude", "period"}, {"offset", "phase"}},
    {SignalConfig::Kind::Square, {"amplitude", "period"}, {"offset", "phase"}},
    {SignalConfig::Kind::Sawtooth, {"amplitude", "period"}, {"offset", "phase"}},
    {SignalConfig::Kind::Noise, {"sigma", ""}, {"mean", "seed"}},
};

// Parameters is Vocabulary without "signal". A new parameter belongs in both, or it is not checked
// against the kind of signal.
constexpr std::string_view Parameters[] = {"raw", "amplitude", "period", "offset", "phase", "sigma", "mean", "seed"};
constexpr std::string_view Vocabulary[] = {"signal", "raw", "amplitude", "period", "offset", "phase", "sigma", "mean", "seed"};

bool Lists(const std::array<std::string_view, 2>& names, std::string_view key) {
    // An empty key is refused first, because it would otherwise match the unused slots of the
    // table.
    return !key.empty() && (names[0] == key || names[1] == key);
}

std::string ParameterList(const SignalKind& k) {
    std::string out;
    for (const auto* names : {&k.required, &k.optional}) {
        for (std::string_view n : *names) {
            if (n.empty()) continue;
            out += out.empty() ? "" : ", ";
            out += n;
        }
    }
    return out;
}

}  // namespace

// Works in two stages: it settles the kind of signal, then checks and reads the parameters for
// that kind. Once the kind is known, problems are gathered in 'good' instead of returning at the
// first, so one pass reports them all.
std::optional<SignalConfig> ReadSignal(const toml::table& table, const std::string& what, Problems& problems) {
    TomlEntry entry(table, what, problems);
    // Without a signal to check them against, the parameters are left
    // alone; only keys that are no parameter at all are reported.
    const auto abandon = [&] {
        // Taking the parameters marks them as seen, so RefuseUnknown passes over them.
        for (std::string_view p : Parameters) entry.Take(p);
        entry.RefuseUnknown(Vocabulary);
        return std::nullopt;
    };
    const SignalKind* kind = &Kinds[0];
    if (const auto name = entry.Text("signal")) {
        kind = nullptr;
        for (const SignalKind& k : Kinds) {
            if (SignalKindName(k.kind) == *name) kind = &k;
        }
        if (kind == nullptr) {
            problems.At(PlaceOf(*table.get("signal")),
                        what + ": unknown signal '" + *name + "' (the signals are raw, sine, square, sawtooth, noise)");
            return abandon();
        }
    } else if (entry.Has("signal")) {
        return abandon();  // of a wrong type, reported
    } else if (!entry.Has("raw")) {
        problems.At(entry.Place(), what + " needs 'raw' or 'signal'");
        return abandon();
    }

    bool good = true;
    for (std::string_view needed : kind->required) {
        if (needed.empty() || entry.Has(needed)) continue;
        problems.At(entry.Place(), what + ": a " + std::string(SignalKindName(kind->kind)) + " signal needs '" + std::string(needed) + "'");
        good = false;
    }
    for (std::string_view p : Parameters) {
        // Finds a real parameter given to the wrong kind, such as 'sigma' on a sine. Refuse also
        // marks it as taken, so RefuseUnknown does not report it again.
        if (!entry.Has(p) || Lists(kind->required, p) || Lists(kind->optional, p)) continue;
        entry.Refuse(p, "a " + std::string(SignalKindName(kind->kind)) + " signal takes " + ParameterList(*kind));
        good = false;
    }

    SignalConfig s;
    s.kind = kind->kind;
    const auto read = [&](std::string_view key, double& into, double min, double max, bool aboveMin) {
        // An absent key leaves the default of SignalConfig in place. A missing required key has
        // already cleared 'good' above.
        if (!entry.Has(key)) return;
        if (const auto v = entry.Number(key, min, max, aboveMin)) {
            into = *v;
        } else {
            good = false;
        }
    };
    if (Lists(kind->required, "raw")) {
        if (const auto v = entry.Integer("raw", -32768, 32767)) {
            s.raw = static_cast<int16_t>(*v);
        } else {
            good = false;
        }
    }
    if (kind->kind == SignalConfig::Kind::Noise) {
        read("sigma", s.sigma, 0.0, Huge, false);
        read("mean", s.mean, -Huge, Huge, false);
        if (entry.Has("seed")) {
            if (const auto v = entry.Integer("seed", 0, std::numeric_limits<int64_t>::max())) {
                s.seed = static_cast<uint64_t>(*v);
            } else {
                good = false;
            }
        }
    } else if (kind->kind != SignalConfig::Kind::Raw) {
        read("amplitude", s.amplitude, -Huge, Huge, false);
        // The period must be strictly above 0, because SignalSampler divides the time by it.
        read("period", s.period, 0.0, Huge, true);
        read("offset", s.offset, -Huge, Huge, false);
        read("phase", s.phase, -Huge, Huge, false);
    }
    // An unknown key is reported but does not clear 'good', so the signal is still returned.
    entry.RefuseUnknown(Vocabulary);
    if (!good) return std::nullopt;
    return s;
}

}  // namespace pelmora::sim
