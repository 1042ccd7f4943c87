// pelmora read: attach a board and print its channels, once or repeatedly.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

#include "BoardOptions.h"
#include "Commands.h"
#include "Describe.h"
#include "SimulateOptions.h"
#include "board/FaultFlags.h"
#include "convert/SensorTypeTable.h"
#include "pelmora.h"

namespace pelmora::tool {

namespace {

const char* const Help =
    "usage: pelmora read --type T --address A [--slot N] [--channel C] [--sensor-type S]\n"
    "                    [--watch SECONDS] [--no-reset] [--simulate | --bench FILE]\n"
    "\n"
    "Attaches the board, resets it, and prints every channel (or channel C):\n"
    "sensor type, raw count and value in engineering units.  Values come from\n"
    "GetAllSensors, raw counts from DiagFunc1 right after it (a single channel:\n"
    "one raw read, converted with DiagFunc0).\n"
    "  --sensor-type S  set sensor type S (0..43) on the channel(s) read first\n"
    "  --watch SECONDS  read again every SECONDS until interrupted (Ctrl-C)\n"
    "  --no-reset       do not reset the board after attaching\n";
const char* const HelpEnd = "Exit code 0 when every read went without a fault, 1 otherwise.\n";

std::atomic<bool> interrupted{false};
extern "C" void OnInterrupt(int) { interrupted = true; }

struct ReadPlan {
    int32_t slot;
    int16_t firstChannel;
    int16_t channelCount;  // channels to print
    std::vector<int16_t> sensorTypes;  // what the tool set on each channel of the board
};

// One read of the channels; returns the fault flags after it.
uint32_t ReadOnce(const ReadPlan& plan, int16_t boardChannels) {
    std::vector<double> values(static_cast<std::size_t>(boardChannels));
    std::vector<int16_t> raw(static_cast<std::size_t>(boardChannels));
    if (plan.channelCount == boardChannels) {
        GetAllSensors(plan.slot, values.data());
        DiagFunc1(plan.slot, raw.data());
    } else {
        const auto ch = static_cast<std::size_t>(plan.firstChannel);
        raw[ch] = DiagFunc2(plan.slot, plan.firstChannel);
        values[ch] = DiagFunc0(plan.slot, plan.sensorTypes[ch], raw[ch]);
    }
    std::printf("channel  sensor type  raw count        value\n");
    for (int16_t i = 0; i < plan.channelCount; ++i) {
        const auto ch = static_cast<std::size_t>(plan.firstChannel + i);
        std::printf("%7zu  %11d  %9d  %11.6f\n", ch, plan.sensorTypes[ch], raw[ch], values[ch]);
    }
    const uint32_t faults = GetFaultFlags(plan.slot);
    if (faults != 0) std::printf("fault flags 0x%02X: %s\n%s", faults, FaultNames(faults).c_str(), FaultAdvice(faults).c_str());
    return faults;
}

}  // namespace

int RunRead(const Args& args) {
    const Options options(args, {"type", "address", "slot", "channel", "sensor-type", "watch", "bench"},
                          {"help", "no-reset", "simulate"});
    if (options.Has("help")) {
        std::printf("%s%s%s\nboard types:\n%s", Help, SimulateHelp, HelpEnd, TypeListText().c_str());
        return ExitOk;
    }
    if (!options.Ok()) return UsageError("read", options.Error());
    if (!options.Positional().empty()) return UsageError("read", "unexpected '" + options.Positional()[0] + "'");
    BoardChoice choice;
    std::string error;
    if (!ParseBoardChoice(options, choice, error)) return UsageError("read", error);
    const int16_t boardChannels = choice.type->channelCount;

    ReadPlan plan{choice.slot, 0, boardChannels, std::vector<int16_t>(static_cast<std::size_t>(boardChannels), 2)};
    if (const auto text = options.Get("channel")) {
        const auto ch = ParseInteger(*text);
        if (!ch || *ch < 0 || *ch >= boardChannels) {
            return UsageError("read", "channel '" + *text + "' is outside 0 to " + std::to_string(boardChannels - 1) +
                                          " for type " + std::to_string(choice.type->typeCode));
        }
        plan.firstChannel = static_cast<int16_t>(*ch);
        plan.channelCount = 1;
    }
    std::optional<int16_t> sensorType;
    if (const auto text = options.Get("sensor-type")) {
        const auto type = ParseInteger(*text);
        if (!type || !IsSensorType(static_cast<int32_t>(*type)) ||
            (*choice.type->sensorCodes)[static_cast<std::size_t>(*type)] == Unsupported) {
            return UsageError("read", "sensor type '" + *text + "' is not one that type " +
                                          std::to_string(choice.type->typeCode) + " supports (0 to 43, see the docs)");
        }
        sensorType = static_cast<int16_t>(*type);
    }
    double watchSeconds = 0.0;
    if (const auto text = options.Get("watch")) {
        char* end = nullptr;
        watchSeconds = std::strtod(text->c_str(), &end);
        if (end == text->c_str() || *end != '\0' || !(watchSeconds > 0.0) || watchSeconds > 86400.0) {
            return UsageError("read", "--watch needs a number of seconds above 0");
        }
    }

    if (options.Has("simulate") && options.Has("bench")) return UsageError("read", "--simulate and --bench exclude each other");
    bool failed = false;
    const auto bench = StartSimulation(options, choice, "read", failed);
    if (failed) return ExitFailed;
    if (!AttachBoard(choice)) return ExitFailed;
    if (!options.Has("no-reset")) ResetBoard(choice.slot);
    if (sensorType) {
        for (int16_t i = 0; i < plan.channelCount; ++i) {
            const auto ch = static_cast<int16_t>(plan.firstChannel + i);
            SetSensorType(choice.slot, ch, *sensorType);
            plan.sensorTypes[static_cast<std::size_t>(ch)] = *sensorType;
        }
    }

    uint32_t faults = ReadOnce(plan, boardChannels);
    if (watchSeconds > 0.0) {
        std::signal(SIGINT, OnInterrupt);
        std::signal(SIGTERM, OnInterrupt);
        while (!interrupted) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(watchSeconds);
            while (!interrupted && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (interrupted) break;
            std::printf("\n");
            faults |= ReadOnce(plan, boardChannels);
            std::fflush(stdout);
        }
    }
    return faults == 0 ? ExitOk : ExitFailed;
}

}  // namespace pelmora::tool
