// The JSON Lines log: one object per line and reading, with the CSV's
// fields (time, elapsed_s, slot, type, fault_flags) and the fault flags'
// names, the channel numbers, the values and, with raw counts, the raw
// counts as arrays.  Flushed line by line like the CSV.
#include "tools/pelmora/Describe.h"
#include "tools/pelmora/JsonFacts.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"

namespace pelmora::tool {

namespace {

class JsonLinesLog final : public LogWriter {
public:
    JsonLinesLog(std::FILE* file, const LogColumns& logColumns) : out(file), columns(logColumns) {}

    bool Write(const Reading& reading) override {
        Json line{{"time", Iso8601Utc(reading.time)},
                  {"elapsed_s", ElapsedSeconds(reading.elapsed)},
                  {"slot", columns.slot},
                  {"type", columns.type},
                  {"fault_flags", FaultWordText(reading.faults)},
                  {"faults", FaultNameList(reading.faults)},
                  {"channels", columns.channels},
                  {"values", reading.values}};
        if (columns.raw) line["raw"] = reading.raw;
        return WriteFlushed(out, line.dump() + "\n");
    }

private:
    std::FILE* out;
    LogColumns columns;
};

}  // namespace

std::unique_ptr<LogWriter> MakeJsonLinesLog(std::FILE* out, const LogColumns& columns) {
    return std::make_unique<JsonLinesLog>(out, columns);
}

}  // namespace pelmora::tool
