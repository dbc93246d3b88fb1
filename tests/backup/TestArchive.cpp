/*
 * Builds small zip archives with libzip, reads them back whole, and damages or inspects them at
 * byte level. Writing and reading go through a zip_t handle, and failures to open, add or close
 * become exceptions. The damaging and flag-reading functions use no handle: they load the file as
 * a string, find the end record at its back and step from there through the central directory by
 * fixed offsets.
 */
#include "TestArchive.h"

#include "support/FileContents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace corvanta::testing {

namespace {

// Builds the number from its highest byte down, so the bytes 34 12 give 0x1234. The cast stops
// bytes above 0x7F from being sign-extended, and at() throws when an offset lies past the end of
// the file.
std::uint32_t little(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

void check(bool ok, zip_t* archive) {
    if (!ok)
        throw std::runtime_error(zip_strerror(archive));
}

} // namespace

void writeTestArchive(const std::filesystem::path& file, const std::vector<TestMember>& members) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("cannot create test archive");
    for (const auto& m : members) {
        zip_int64_t index;
        if (m.kind == TestMember::Kind::Folder) {
            index = zip_dir_add(archive, m.name.c_str(), 0);
        } else {
            // With the last argument 0 libzip neither copies nor frees the buffer and reads it as
            // late as zip_close. The loop must therefore take members by reference: a copy would
            // be gone by then.
            zip_source_t* data = zip_source_buffer(archive, m.content.data(), m.content.size(), 0);
            index = zip_file_add(archive, m.name.c_str(), data, 0);
        }
        check(index >= 0, archive);
        // The Unix mode sits in the upper 16 bits of the attributes, so mode 0644 is recorded as
        // 0100644 shifted left by 16. A symlink's content is its target path.
        if (m.kind == TestMember::Kind::Symlink)
            check(zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                                   (S_IFLNK | 0777) << 16) == 0,
                  archive);
        else if (m.mode != 0)
            check(zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                                   (S_IFREG | m.mode) << 16) == 0,
                  archive);
    }
    // The file is written here, not while members are added. If closing fails the handle stays
    // valid, so its error text can still be read.
    check(zip_close(archive) == 0, archive);
}

std::vector<ArchivedMember> readTestArchive(const std::filesystem::path& file) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive)
        throw std::runtime_error("cannot open archive, libzip error " + std::to_string(error));
    int commentLength = -1;
    zip_get_archive_comment(archive, &commentLength, 0);
    EXPECT_EQ(commentLength, 0) << "archive comment";

    std::vector<ArchivedMember> result;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, i, 0, &st);
        ArchivedMember m{st.name, st.comp_method, st.encryption_method, st.mtime, {}};
        m.content.resize(st.size);
        zip_file_t* f = zip_fopen_index(archive, i, 0);
        EXPECT_EQ(zip_fread(f, m.content.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(f);
        result.push_back(m);
    }
    // Nothing was changed, so the handle is dropped without writing the file.
    zip_discard(archive);
    return result;
}

// Walks the central directory to the member's local header and past it to its data.
void damageMember(const std::filesystem::path& file, const std::string& name, Damage where) {
    std::string bytes = readFile(file);
    std::size_t end = bytes.size() - 22; // no archive comment
    std::size_t entry = little(bytes, end + 16, 4);
    for (std::uint32_t n = little(bytes, end + 10, 2); n > 0; --n) {
        std::uint32_t compressed = little(bytes, entry + 20, 4);
        std::uint32_t nameLength = little(bytes, entry + 28, 2);
        // An entry is 46 fixed bytes followed by name, extra field and comment: with a 5-byte name
        // and nothing else, the next one starts 51 bytes on.
        std::size_t next =
            entry + 46 + nameLength + little(bytes, entry + 30, 2) + little(bytes, entry + 32, 2);
        if (bytes.substr(entry + 46, nameLength) == name) {
            std::size_t local = little(bytes, entry + 42, 4);
            // The lengths are read again from the local header, since its extra field may differ
            // in size from the one in the directory.
            std::size_t data =
                local + 30 + little(bytes, local + 26, 2) + little(bytes, local + 28, 2);
            // Offset 27 is the high byte of the name length, so a length of 5 becomes 0x5505, or
            // 21765.
            bytes[where == Damage::Data ? data + compressed / 2 : local + 27] ^= 0x55;
            std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
            return;
        }
        entry = next;
    }
    throw std::runtime_error("no member named " + name);
}

std::vector<std::uint16_t> memberFlags(const std::filesystem::path& file) {
    std::string bytes = readFile(file);
    std::size_t end = bytes.size() - 22; // no archive comment
    std::size_t entry = little(bytes, end + 16, 4);
    std::vector<std::uint16_t> flags;
    for (std::uint32_t n = little(bytes, end + 10, 2); n > 0; --n) {
        flags.push_back(static_cast<std::uint16_t>(little(bytes, entry + 8, 2)));
        entry += 46 + little(bytes, entry + 28, 2) + little(bytes, entry + 30, 2) +
                 little(bytes, entry + 32, 2);
    }
    return flags;
}

} // namespace corvanta::testing
