#pragma once

// What a fuzz target is made of: one file that defines the standard entry
// point, and one tarnovel_add_fuzz_target call in fuzz/CMakeLists.txt.
//
//   #include "fuzz/driver/FuzzTarget.h"
//
//   extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
//     auto result = platform::plist::read({data, size});   // must never crash, hang or
//     return 0;                                            // allocate without bound
//   }
//
// The entry point gets every input, valid or not, and must return 0. It may
// keep state between inputs only where a real program would (registries,
// caches of resources). LLVMFuzzerInitialize, when a target defines it, runs
// once before the first input.
//
// The driver (fuzz/driver) runs targets two ways: replaying files (CTest
// replays each target's corpus fuzz/corpus/<target> in every build) and
// fuzzing (scripts/fuzz, in the "fuzz" preset: coverage-instrumented, under
// AddressSanitizer and UndefinedBehaviorSanitizer). Before the target's
// first input it points TARNOVEL_HOME at a folder of its own (unless set)
// and turns console logging down to faults, so that reports of damaged input
// do not flood the output.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace tarnovel::fuzz {

// For readers that open a path: the bytes written to a file of that name in
// a folder of this process (in memory where /dev/shm exists). The folder is
// emptied by clearScratchFolder and removed at exit.
std::filesystem::path writeScratchFile(std::string_view name, std::span<const std::uint8_t> bytes);
const std::filesystem::path& scratchFolder();
void clearScratchFolder();

}  // namespace tarnovel::fuzz
