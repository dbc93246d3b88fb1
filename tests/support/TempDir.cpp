/*
 * Makes a uniquely named folder for a test and removes it at the end, even where files were locked
 * down.
 */
#include "support/TempDir.h"

#include <atomic>
#include <random>
#include <string>
#include <system_error>

namespace corvanta::testing {

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (;;) {
        auto name = "corvanta-test-" + std::to_string(rd()) + "-" + std::to_string(counter++);
        auto candidate = std::filesystem::temp_directory_path() / name;
        // False means that the folder exists already, so the loop tries another name; other errors
        // throw.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
}

TempDir::~TempDir() {
    // With an error code the filesystem calls report failures here instead of throwing out of the
    // destructor.
    std::error_code ec;
    // Restore write permission first, so that tests which locked files down still clean up.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

} // namespace corvanta::testing
