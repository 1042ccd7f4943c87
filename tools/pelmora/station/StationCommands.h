// The station commands of `pelmora` (Linux builds: SQLite and libmosquitto).
#pragma once

#include "tools/pelmora/Commands.h"

namespace pelmora::tool {

int RunStation(const Args& args);     // pelmora station check FILE
int RunStationLog(const Args& args);  // pelmora log STATION

}  // namespace pelmora::tool
