/*
 * Turns a bench's plain data into text lines without changing it. DescribeBench writes the header
 * and the driver line, then for each board and after that each unit a head line, followed by the
 * lines DescribeFirmware appends to the same vector. That helper calls DescribeSignal and
 * DescribeFault, which are also public and give a phrase with no indent or line number. Numbers
 * pass through small formatting helpers so that the same kind of value looks alike throughout.
 */
#include "sim/bench/BenchDescription.h"

#include <cstdio>

#include "sim/bench/BenchBoardKinds.h"
#include "sim/bench/BenchNames.h"
#include "sim/bench/IoRangePlan.h"
#include "sim/bench/Ipv4Text.h"

namespace pelmora::sim {

namespace {

// Six significant digits with trailing zeros dropped: 21.5 stays "21.5", 2.0 becomes "2", and
// 1234567 becomes "1.23457e+06", so the text can be less exact than the value.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// `digits` is a minimum width that does not count the "0x": 0x100 with 4 digits gives "0x0100",
// and with the default 0 gives "0x100". Larger values are not cut, and eight digits still fit the
// buffer.
std::string Hex(uint32_t v, int digits = 0) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, v);
    return text;
}

// Gives an empty string for an entry made in code, whose line is 0, so callers can append it
// without a check.
std::string Line(const SourcePlace& where) {
    return where.line > 0 ? " (line " + std::to_string(where.line) + ")" : "";
}

void DescribeFirmware(const FirmwareConfig& fw, int16_t type, bool unit, std::vector<std::string>& out) {
    const int channels = ChannelsOfType(type);
    // The cast to uint16_t stops sign extension: a version held as -1 prints as 0xFFFF, where
    // widening it directly would give 0xFFFFFFFF.
    std::string identity = "  firmware " + Hex(static_cast<uint16_t>(fw.firmwareVersion), 4) + ", product " +
                           std::to_string(fw.productId.value_or(type)) + ", ambient";
    // Ambient throws when the list has two or more entries but fewer than the groups asked for
    // here; an empty list or a single value serves every group.
    for (int g = 0; g < AmbientGroupsOfType(type); ++g) identity += (g == 0 ? " " : ", ") + Num(fw.Ambient(g));
    out.push_back(identity);
    int listed = 0;
    for (const auto& [channel, signal] : fw.channels) {
        out.push_back("  channel " + std::to_string(channel) + ": " + DescribeSignal(signal));
        ++listed;
    }
    // Once every channel has its own signal the default applies to none, so the line is left out.
    // The count relies on the listed channels lying within the type's range.
    if (listed < channels) out.push_back("  other channels: " + DescribeSignal(fw.defaultSignal));

    std::string settings;
    const auto add = [&](const std::string& s) { settings += (settings.empty() ? "" : ", ") + s; };
    for (const auto& [channel, cal] : fw.gageCal) {
        add("gage_cal " + std::to_string(channel) + " = " + Num(cal.value) + "/" + std::to_string(cal.word));
    }
    if (!fw.gageCalWritable) add("gage calibration not writable");
    if (fw.calibrate) add("calibrate answers " + std::to_string(fw.calibrate->word) + "/" + Num(fw.calibrate->value));
    for (const auto& [function, reply] : fw.diagnostics) {
        add("diagnostic " + Hex(static_cast<uint32_t>(function), 2) + " answers " + std::to_string(reply.size()) + " bytes");
    }
    if (fw.statusBit5) add("status bit 5");
    if (fw.statusLowBits != 0) add("status low bits " + Hex(fw.statusLowBits, 1));
    if (fw.readyDelay != 0) add("ready delay " + std::to_string(fw.readyDelay) + " status reads");
    if (fw.replyDelay != 0) add("reply delay " + std::to_string(fw.replyDelay) + " status reads");
    // Compared with a default-constructed config rather than a literal, so this test follows any
    // change of the default in FirmwareConfig.
    if (fw.resetDuration != FirmwareConfig{}.resetDuration) {
        add("reset lasts " + std::to_string(fw.resetDuration) + " status reads");
    }
    if (!settings.empty()) out.push_back("  settings: " + settings);
    for (const FaultConfig& f : fw.faults) out.push_back("  fault: " + DescribeFault(f, unit) + Line(f.where));
}

}  // namespace

std::string DescribeSignal(const SignalConfig& s) {
    const std::string kind(SignalKindName(s.kind));
    switch (s.kind) {
        case SignalConfig::Kind::Raw: return "raw " + std::to_string(s.raw);
        case SignalConfig::Kind::Noise:
            return kind + ", mean " + Num(s.mean) + ", sigma " + Num(s.sigma) + ", seed " + std::to_string(s.seed);
        default:
            return kind + ", offset " + Num(s.offset) + ", amplitude " + Num(s.amplitude) + ", period " + Num(s.period) +
                   " s, phase " + Num(s.phase);
    }
}

// A start in seconds wins over one in requests if both are set, and the same holds for the length.
// A DelayReplies fault with delay 0.5 and no window reads "delay_replies by 0.5 s from the start,
// for good".
std::string DescribeFault(const FaultConfig& f, bool unit) {
    const char* requests = unit ? " datagrams" : " commands";
    std::string out(FaultKindName(f.kind));
    if (f.kind == FaultKind::DelayReplies) out += " by " + Num(f.delay) + " s";
    if (f.module) out += " on module " + std::to_string(*f.module);
    if (f.afterSeconds) {
        out += " from " + Num(*f.afterSeconds) + " s";
    } else if (f.afterRequests) {
        out += " after " + std::to_string(*f.afterRequests) + requests;
    } else {
        out += " from the start";
    }
    const bool restart = f.kind == FaultKind::Restart;
    if (f.forSeconds) {
        out += (restart ? ", silent for " : " for ") + Num(*f.forSeconds) + " s";
    } else if (f.forRequests) {
        out += (restart ? ", silent for " : " for ") + std::to_string(*f.forRequests) + requests;
    } else if (!restart) {
        // A restart happens once, so without a length it gets no ending at all; "for good" would
        // be untrue of it.
        out += ", for good";
    }
    return out;
}

std::vector<std::string> DescribeBench(const BenchConfig& bench) {
    std::vector<std::string> out;
    out.push_back("bench " + bench.name + ": " + std::to_string(bench.boards.size()) + " local-bus boards, " +
                  std::to_string(bench.units.size()) + " network units");
    std::string driver = bench.driver.installed ? "driver: installed" : "driver: not installed (every local-bus attach fails with OpenFault)";
    if (bench.driver.refuseTransfers) driver += ", refuses every transfer";
    if (bench.driver.refuseRegistrations) driver += ", refuses every registration";
    out.push_back(driver);
    for (const BoardConfig& b : bench.boards) {
        // A bench made in code may carry a type the table does not know; it is then told as a port
        // board instead of failing on an empty optional.
        const BenchKind kind = KindOfType(b.type).value_or(BenchKind::Port);
        std::string head = "board type " + std::to_string(b.type) + " (" + KindName(kind) + ", " +
                           std::to_string(ChannelsOfType(b.type)) + " channels) ";
        if (kind == BenchKind::Pci) {
            head += "on bus " + std::to_string(b.bus) + " slot " + std::to_string(b.slot);
            if (b.function != 0) head += " function " + std::to_string(b.function);
            head += ", I/O ranges at " + Hex(b.ioBase) + ", " + Hex(b.ioBase + PciBridgeOffset) + ", " +
                    Hex(b.ioBase + PciMailboxOffset);
            // One given half is enough to show the pair, with the other filled in by its default:
            // a lone vendor 0x1234 shows as "0x1234/" and the type code.
            if (b.subsystemVendor || b.subsystemId) {
                head += ", subsystem " + Hex(b.subsystemVendor.value_or(0x5A17), 4) + "/" +
                        std::to_string(b.subsystemId.value_or(static_cast<uint16_t>(b.type)));
            }
        } else {
            head += "at " + Hex(b.address);
        }
        out.push_back(head + Line(b.where));
        DescribeFirmware(b.firmware, b.type, false, out);
    }
    for (const UnitConfig& u : bench.units) {
        out.push_back("unit type " + std::to_string(u.type) + " (network unit, " + std::to_string(ModulesOfType(u.type)) +
                      " modules, " + std::to_string(ChannelsOfType(u.type)) + " channels) at " + Ipv4Text(u.address) +
                      ", unit version " + Hex(u.version, 4) + Line(u.where));
        DescribeFirmware(u.firmware, u.type, true, out);
    }
    return out;
}

}  // namespace pelmora::sim
