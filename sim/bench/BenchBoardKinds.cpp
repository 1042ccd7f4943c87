/*
 * Answers questions about a type code from two sources: the firmware model gives channels and
 * modules, and the range table here gives the kind. A code without a model is no board, whatever
 * range it falls in.
 */
#include "sim/bench/BenchBoardKinds.h"

#include "sim/firmware/FirmwareCommandSet.h"
#include "sim/firmware/FirmwareTables.h"

namespace pelmora::sim {

namespace {

struct KindRange {
    int16_t first;
    int16_t last;
    BenchKind kind;
};

// Both ends are inclusive, so a new type code needs a range here as well as a firmware model.
constexpr KindRange Kinds[] = {
    {210, 214, BenchKind::Port},
    {320, 323, BenchKind::Pci},
    {430, 431, BenchKind::Unit},
    {540, 543, BenchKind::Alternate},
};

}  // namespace

std::optional<BenchKind> KindOfType(int16_t type) {
    if (FindFirmwareModel(type) == nullptr) return std::nullopt;
    for (const KindRange& k : Kinds) {
        if (type >= k.first && type <= k.last) return k.kind;
    }
    return std::nullopt;
}

const char* KindName(BenchKind kind) {
    switch (kind) {
        case BenchKind::Port: return "port board";
        case BenchKind::Alternate: return "alternate-set board";
        case BenchKind::Pci: return "PCI card";
        case BenchKind::Unit: return "network unit";
    }
    return "board";
}

int ChannelsOfType(int16_t type) {
    const FirmwareModel* model = FindFirmwareModel(type);
    return model != nullptr ? model->channelCount : 0;
}

int ModulesOfType(int16_t type) {
    const FirmwareModel* model = FindFirmwareModel(type);
    // Unlike the channel count, the fallback is 1, not 0.
    return model != nullptr ? model->moduleCount : 1;
}

int AmbientGroupsOfType(int16_t type) {
    const FirmwareModel* model = FindFirmwareModel(type);
    if (model == nullptr) return 0;
    // Each module is a processor of its own with its share of the channels.
    const auto perModule = static_cast<int16_t>(model->channelCount / model->moduleCount);
    // Type 431 has 16 channels on 2 modules: the command set is asked about 8 channels, and its
    // one group counts twice, giving 2.
    return FirmwareCommandSet(*model, perModule).AmbientGroups() * model->moduleCount;
}

}  // namespace pelmora::sim
