// Loads the library (16 placeholders) for the life of a test, and unloads
// it afterwards, as the OS loader does for the shared library.
#pragma once

#include <gtest/gtest.h>

#include "api/Library.h"

namespace pelmora::test {

class LoadedLibrary : public ::testing::Test {
protected:
    void SetUp() override { LibraryLoad(); }
    void TearDown() override { LibraryUnload(); }
};

}  // namespace pelmora::test
