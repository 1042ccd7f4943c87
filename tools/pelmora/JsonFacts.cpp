/*
 * Puts fault and status words into a JSON object as numbers and as the names from Describe, and
 * prints finished objects; the caller owns the object, and keys already there under the same names
 * are replaced.
 */
#include "tools/pelmora/JsonFacts.h"

#include <cstdio>

#include "tools/pelmora/Describe.h"

namespace pelmora::tool {

void PutFaults(Json& object, uint32_t faults) {
    object["fault_flags"] = faults;
    object["faults"] = FaultNameList(faults);
    Json advice = Json::array();
    for (const auto& [name, text] : FaultAdviceList(faults)) advice.push_back({{"flag", name}, {"advice", text}});
    object["advice"] = advice;
}

void PutStatus(Json& object, int32_t status) {
    // Only the low 16 bits are given, so a status of -1 appears as 65535.
    object["status_flags"] = static_cast<uint32_t>(status) & 0xFFFF;
    object["status"] = StatusNameList(status);
}

void PrintJson(const Json& object) {
    const std::string text = object.dump(2);
    std::fputs(text.c_str(), stdout);
    std::fputs("\n", stdout);
}

}  // namespace pelmora::tool
