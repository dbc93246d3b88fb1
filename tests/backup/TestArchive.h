#pragma once

#include <cstdint>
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
    unsigned mode = 0; // a file's Unix permissions as recorded in the archive; 0 records none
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

// The general purpose flags of each member in the central directory, in member order.
std::vector<std::uint16_t> memberFlags(const std::filesystem::path& file);

} // namespace corvanta::testing
