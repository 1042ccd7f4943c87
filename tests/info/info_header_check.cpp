// The same checks as info_header_check.c, the header compiled as C++.
#include "tests/info/info_header_check.c"
