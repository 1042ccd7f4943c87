// pelmora ping ADDRESS: the library's ICMP echo probe.
#include <cstdio>

#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/JsonFacts.h"
#include "tools/pelmora/Options.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

const char* const Usage = "usage: pelmora ping ADDRESS [--json]\n";
const char* const Description =
    "Sends one ICMP echo request to ADDRESS (dotted IPv4) through the library's\n"
    "probe, SetBoardAttr(0xFFFFFFFF, 4, address), and explains its answer.\n"
    "The probe needs raw sockets (root or CAP_NET_RAW).\n";
const char* const HelpEnd = "Exit code 0 when the host answered, 1 when it did not.\n";

// Turns the probe's answer into words for both output forms. A code without a case still gets a
// text, so the result can be printed with %s unchecked.
const char* ProbeMeaning(int32_t code) {
    switch (code) {
        case 0: return "the host answered";
        case 2: return "the socket layer could not be started";
        case 3: return "no raw ICMP socket (the probe needs root or CAP_NET_RAW)";
        case 4: return "the socket's time-outs could not be set";
        case 5: return "the echo request could not be sent";
        case 6: return "no echo reply within 500 ms";
        default: return "unknown answer";
    }
}

}  // namespace

// Parses the line, probes once and reports. The one answer code feeds the text, the JSON and the
// exit code, so they cannot disagree.
int RunPing(const Args& args) {
    Options options("ping", Usage, Description);
    options.Flag("json", "print the answer as one JSON object: address, probe_result,\nanswered, meaning");
    options.Footer(HelpEnd);
    // Set once the help was printed or the line was bad; no probe is sent then.
    if (const auto done = options.Parse(args)) return *done;
    if (options.Positional().size() != 1) return options.Usage("give exactly one address");
    const auto address = ParseIpv4(options.Positional()[0]);
    // Checked before the probe, so a mistyped address ends as a usage error and not as a host that
    // did not answer.
    if (!address) return options.Usage("'" + options.Positional()[0] + "' is not a dotted IPv4 address");

    const int32_t code = SetBoardAttr(PELMORA_PROBE_INDEX, 4, *address);
    if (options.Has("json")) {
        PrintJson(Json{{"address", FormatIpv4(*address)},
                       {"probe_result", code},
                       {"answered", code == 0},
                       {"meaning", ProbeMeaning(code)}});
    } else {
        std::printf("%s: probe answered %d: %s\n", FormatIpv4(*address).c_str(), code, ProbeMeaning(code));
    }
    // A probe that could not be sent (codes 2 to 5) exits just like a time-out (6); only the
    // printed meaning tells them apart.
    return code == 0 ? ExitOk : ExitFailed;
}

}  // namespace pelmora::tool
