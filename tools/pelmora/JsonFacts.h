// The JSON output of info, ping and doctor (nlohmann-json): flags as
// numbers and as names, the advice per fault flag, and one object printed
// per command.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>

namespace pelmora::tool {

// Keys in the order they are put.
using Json = nlohmann::ordered_json;

// "fault_flags": the word, "faults": the names, "advice": one
// {"flag", "advice"} per set bit.
void PutFaults(Json& object, uint32_t faults);
// "status_flags": the word (16 bits), "status": the names.
void PutStatus(Json& object, int32_t status);
// The object on standard output, indented, with a final newline.
void PrintJson(const Json& object);

}  // namespace pelmora::tool
