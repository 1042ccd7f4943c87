// pelmora station check FILE: whether a station file is good, and what it
// sets up.
#include <cstdio>

#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/Options.h"
#include "tools/pelmora/station/StationCommands.h"
#include "tools/pelmora/station/StationReader.h"

namespace pelmora::tool {

namespace {

// Checks the command's words, parses the named station file and prints either its problems or a
// summary of the setup. RunStation does the checking and picks the exit code; Describe prints the
// summary and is reached only with a setup that parsed. Nothing is opened or started for the
// boards or outputs it lists.
const char* const Usage = "usage: pelmora station check FILE\n";
const char* const Description =
    "Reads a station file (see docs/station-files.md) as 'pelmora log' reads it.\n"
    "A good file: prints the station, each board with its slot and logged\n"
    "channels, and the outputs, and exits 0.  A bad one: prints every problem\n"
    "once, one 'FILE:LINE:COLUMN: message' line each, and exits 1.\n";

void Describe(const station::StationSetup& s) {
    std::printf("station %s: a sweep every %s s, on a fault: %s", s.name.c_str(),
                ShortestNumber(std::chrono::duration<double>(s.interval).count()).c_str(),
                s.onFault == station::OnFault::Reset ? "reset (pauses 1 s, 2 s, 4 s ... up to " : "mark it");
    // Closes the parenthesis opened in the reset text above. With a limit of 10, ResetBackoff
    // pauses 1, 2, 4, 8 and then 10 s, as doubling 8 would pass the limit.
    if (s.onFault == station::OnFault::Reset) std::printf("%lld s)", static_cast<long long>(s.resetLimit.count()));
    std::printf("\n");
    if (!s.bench.empty()) std::printf("  simulated by the bench file %s\n", s.bench.c_str());
    for (const station::BoardSetup& b : s.boards) {
        std::printf("  board %s: type %d at %s, slot %d, %zu of %zu channels logged\n", b.name.c_str(), b.type->typeCode,
                    FormatAddress(b.type->kind, b.address).c_str(), b.slot, b.Logged().size(), b.channels.size());
        for (const station::ChannelSetup& c : b.channels) {
            std::printf("    channel %d %s", c.number, c.name.c_str());
            if (!c.unit.empty()) std::printf(" [%s]", c.unit.c_str());
            if (c.sensorType) std::printf(", sensor type %d", *c.sensorType);
            if (c.filter) std::printf(", filter %d", *c.filter);
            // The outer test asks whether the file set a fail mode, the inner one which: unset
            // prints nothing, set to false prints "off".
            if (c.failMode) std::printf(", fail mode %s", *c.failMode ? "on" : "off");
            if (!c.logged) std::printf(", not logged");
            std::printf("\n");
        }
    }
    // An empty list still names an output: a station called "kiln" shows kiln.sqlite.
    if (s.outputs.empty()) std::printf("  output: sqlite %s.sqlite (no [[output]] given)\n", s.name.c_str());
    for (const station::OutputSetup& o : s.outputs) {
        if (o.kind == station::OutputKind::Mqtt) {
            // "<board>" is printed as it stands, for the board name that the MQTT output puts last
            // in each topic.
            std::printf("  output: mqtt %s:%d, topics %s/%s/<board>, QoS %d\n", o.mqtt.host.c_str(), o.mqtt.port,
                        o.mqtt.topicPrefix.c_str(), s.name.c_str(), o.mqtt.qos);
        } else {
            std::printf("  output: %s %s\n", station::OutputKindName(o.kind), o.path.c_str());
        }
    }
}

}  // namespace

int RunStation(const Args& args) {
    Options options("station", Usage, Description);
    // A value means that Parse has settled the call, and it is the exit code.
    if (const auto done = options.Parse(args)) return *done;
    const std::vector<std::string>& words = options.Positional();
    // Must come first, since the next test reads words[0]. A lone "check" passes both and is
    // refused by the count, as is "check" with two files.
    if (words.empty()) return options.Usage("needs 'check FILE'");
    if (words[0] != "check") return options.Usage("unknown action '" + words[0] + "' (the action is 'check')");
    if (words.size() != 2) return options.Usage("'check' takes one FILE");
    const station::StationParse parse = station::ParseStationFile(words[1]);
    if (!parse.Ok()) {
        // Problems go to standard output, like the summary. parse.station is dereferenced only
        // once Ok() has held.
        for (const sim::BenchProblem& p : parse.problems) std::printf("%s\n", p.Text().c_str());
        return ExitFailed;
    }
    Describe(*parse.station);
    return ExitOk;
}

}  // namespace pelmora::tool
