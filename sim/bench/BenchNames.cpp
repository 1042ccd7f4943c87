/*
 * Maps each signal and fault kind to its fixed lower-case spelling; the views point to string
 * literals, so callers may keep them for as long as they like.
 */
#include "sim/bench/BenchNames.h"

namespace pelmora::sim {

std::string_view SignalKindName(SignalConfig::Kind kind) {
    switch (kind) {
        case SignalConfig::Kind::Raw: return "raw";
        case SignalConfig::Kind::Sine: return "sine";
        case SignalConfig::Kind::Square: return "square";
        case SignalConfig::Kind::Sawtooth: return "sawtooth";
        case SignalConfig::Kind::Noise: return "noise";
    }
    // Reached only by a value that is no enumerator, such as a bad cast. With no default label
    // above, a compiler can warn when a new kind lacks its case.
    return "?";
}

std::string_view FaultKindName(FaultKind kind) {
    switch (kind) {
        case FaultKind::NoBoard: return "no_board";
        case FaultKind::StuckLow: return "stuck_low";
        case FaultKind::SlowReady: return "slow_ready";
        case FaultKind::SlowReply: return "slow_reply";
        case FaultKind::ResetNeverClears: return "reset_never_clears";
        case FaultKind::ResetIgnored: return "reset_ignored";
        case FaultKind::RefuseRegistration: return "refuse_registration";
        case FaultKind::DropReplies: return "drop_replies";
        case FaultKind::DelayReplies: return "delay_replies";
        case FaultKind::Silent: return "silent";
        case FaultKind::Restart: return "restart";
    }
    // As above, a stand-by for values outside the enum; a new fault kind needs its own case.
    return "?";
}

}  // namespace pelmora::sim
