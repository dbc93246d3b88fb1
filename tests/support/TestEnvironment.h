#pragma once

#include <filesystem>

namespace corvanta::testing {

// Run once by the test mains before any test: points HOME at a temporary folder, unsets
// LOCALAPPDATA and sets the store up in a temporary data directory, so that no test ever
// touches the real home folder or the source tree's data.
void prepareTestProcess();

// The temporary home folder of this test process.
const std::filesystem::path& testHome();

} // namespace corvanta::testing
