// The baseline as a shared library: what any call into a shared library
// costs, whatever the library does.
#include "benchmarks/baseline/LookupAndMultiply.h"

extern "C" __attribute__((visibility("default"))) double LookupAndMultiply(int32_t /*index*/, int32_t sensorType,
                                                                              int32_t raw) {
    return pelmora::bench::LookupAndMultiplyBody(sensorType, raw);
}
