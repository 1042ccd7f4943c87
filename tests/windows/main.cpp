// The Windows test program.  Run with --report-fresh-table it is instead
// the second process of the process-isolation test: it loads the DLL and
// exits with the number of slots that do not answer as fresh placeholders.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/windows/ChildProcess.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], pelmora::wintest::ReportFreshTableFlag) == 0) {
        return pelmora::wintest::ReportFreshTable();
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
