// Loads the library (16 placeholders) on a test platform for the life of a
// test, and unloads it afterwards, as the OS loader does for the shared
// library.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/TestPlatform.h"
#include "src/api/Library.h"

namespace pelmora::test {

class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override { LibraryLoad(platform); }
    void TearDown() override { LibraryUnload(); }

    TestPlatform platform;
};

}  // namespace pelmora::test
