// Plain rows: what `pelmora read` repeats into a file or a pipe in its
// table format, one line per reading under one header line, the columns
// aligned for reading by eye (and by awk): time, elapsed seconds, fault
// word, the values, the raw counts, and the fault flags' names when set.
#include <string>

#include "tools/pelmora/Describe.h"
#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"

namespace pelmora::tool {

namespace {

std::string Padded(const std::string& text, int width) {
    const auto w = static_cast<std::size_t>(width);
    return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

// "ch3" or "raw3", right-aligned in `width`.
std::string ColumnName(const char* prefix, int16_t channel, int width) {
    std::string name = prefix;
    name += std::to_string(channel);
    return Padded(name, width);
}

class RowsLog final : public LogWriter {
public:
    RowsLog(std::FILE* file, const LogColumns& logColumns) : out(file), columns(logColumns) {}

    bool Begin() override {
        std::string line = "time";
        line.resize(26, ' ');  // the time's 24 characters and two spaces
        line += Padded("elapsed_s", 10);
        line += Padded("faults", 8);
        for (int16_t ch : columns.channels) line += ColumnName("ch", ch, 13);
        if (columns.raw) {
            for (int16_t ch : columns.channels) line += ColumnName("raw", ch, 8);
        }
        return WriteFlushed(out, line + "\n");
    }

    bool Write(const Reading& reading) override {
        char field[64];
        std::snprintf(field, sizeof field, "%10.3f", ElapsedSeconds(reading.elapsed));
        std::string line = Iso8601Utc(reading.time);
        line += "  ";
        line += field;
        line += Padded(FaultWordText(reading.faults), 8);
        for (double value : reading.values) {
            std::snprintf(field, sizeof field, " %12.6f", value);
            line += field;
        }
        for (int16_t count : reading.raw) {
            std::snprintf(field, sizeof field, " %7d", count);
            line += field;
        }
        if (reading.faults != 0) {
            line += "  ";
            line += FaultNames(reading.faults);
        }
        return WriteFlushed(out, line + "\n");
    }

private:
    std::FILE* out;
    LogColumns columns;
};

}  // namespace

std::unique_ptr<LogWriter> MakeRowsLog(std::FILE* out, const LogColumns& columns) {
    return std::make_unique<RowsLog>(out, columns);
}

}  // namespace pelmora::tool
