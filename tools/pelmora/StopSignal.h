// Ctrl-C (SIGINT) and SIGTERM as a request to stop: the commands that run
// until interrupted finish what they are doing (the current log row, the
// unit's request) and end cleanly instead of being killed mid-write.
#pragma once

namespace pelmora::tool {

// Installs the handlers of both signals (once is enough; again is harmless).
void CatchStopSignals();
// Whether one of them has come since CatchStopSignals.
bool StopRequested();

}  // namespace pelmora::tool
