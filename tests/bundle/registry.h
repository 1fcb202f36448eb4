// The tests of a bundle program: several test files compiled as one
// translation unit and linked as one program, which runs the test its first
// argument names.
#pragma once

namespace test_bundle {

using Run = int (*)(int argc, char** argv);

// Registers the test of a source file under the name CTest knows it by:
// tests/<area>/tst_<name>.cpp is tst_<area>_<name>.
bool add(const char* sourcePath, Run run);

}  // namespace test_bundle
