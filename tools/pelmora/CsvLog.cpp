// The CSV log: time, elapsed_s, slot, type, fault_flags, then ch<N> for
// each channel's value and, with raw counts, raw<N>.  No field needs
// quoting.  Every row is flushed, so that a log cut short (Ctrl-C, a full
// disk, a crash of the machine) holds every reading before it.
#include <string>

#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"

namespace pelmora::tool {

namespace {

class CsvLog final : public LogWriter {
public:
    CsvLog(std::FILE* file, const LogColumns& logColumns, bool withHeader)
        : out(file), columns(logColumns), header(withHeader) {}

    bool Begin() override { return !header || WriteFlushed(out, CsvHeader(columns) + "\n"); }

    bool Write(const Reading& reading) override {
        std::string row = Iso8601Utc(reading.time);
        row += ',';
        row += ShortestNumber(ElapsedSeconds(reading.elapsed));
        row += ',';
        row += std::to_string(columns.slot);
        row += ',';
        row += std::to_string(columns.type);
        row += ',';
        row += FaultWordText(reading.faults);
        for (double value : reading.values) {
            row += ',';
            row += ShortestNumber(value);
        }
        for (int16_t count : reading.raw) {
            row += ',';
            row += std::to_string(count);
        }
        row += '\n';
        return WriteFlushed(out, row);
    }

private:
    std::FILE* out;
    LogColumns columns;
    bool header;
};

}  // namespace

std::string CsvHeader(const LogColumns& columns) {
    std::string header = "time,elapsed_s,slot,type,fault_flags";
    for (int16_t ch : columns.channels) {
        header += ",ch";
        header += std::to_string(ch);
    }
    if (columns.raw) {
        for (int16_t ch : columns.channels) {
            header += ",raw";
            header += std::to_string(ch);
        }
    }
    return header;
}

std::unique_ptr<LogWriter> MakeCsvLog(std::FILE* out, const LogColumns& columns, bool header) {
    return std::make_unique<CsvLog>(out, columns, header);
}

bool WriteFlushed(std::FILE* out, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
}

}  // namespace pelmora::tool
