#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace corvanta::testing {

// Archives written and read back by the tests with libzip directly, independent of the
// code under test.
struct TestMember {
    enum class Kind { File, Folder, Symlink };
    std::string name;
    std::string content;
    Kind kind = Kind::File;
};

struct ArchivedMember {
    std::string name;
    int compressionMethod = 0;
    int encryptionMethod = 0;
    std::time_t mtime = 0;
    std::string content;
};

void writeTestArchive(const std::filesystem::path& file, const std::vector<TestMember>& members);

// Every member with its content; also checks that the archive has no comment.
std::vector<ArchivedMember> readTestArchive(const std::filesystem::path& file);

enum class Damage { Data, LocalHeader };

// Flips one byte in the middle of the named member's compressed data, or in the name length
// of its local header, which moves where its data seems to start.
void damageMember(const std::filesystem::path& file, const std::string& name,
                  Damage where = Damage::Data);

} // namespace corvanta::testing
