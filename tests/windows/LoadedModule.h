// Test fixture: Pelmora.dll freshly loaded for each test (process attach,
// 16 placeholders) and unloaded after it (process detach).
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "tests/windows/PelmoraModule.h"

namespace pelmora::wintest {

// Answers of a slot that holds the placeholder put there at load.
inline constexpr uint32_t PlaceholderFaults = 0x58;
inline constexpr int SlotCount = 16;

class LoadedModule : public ::testing::Test {
protected:
    void SetUp() override {
        dll.emplace();
        ASSERT_TRUE(dll->Loaded()) << dll->Problem();
        ASSERT_TRUE(dll->Problem().empty()) << dll->Problem();
    }
    void TearDown() override { dll.reset(); }

    const Exports& Fn() const { return dll->Fn(); }

    std::optional<PelmoraModule> dll;
};

}  // namespace pelmora::wintest
