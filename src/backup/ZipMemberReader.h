#pragma once

#include "backup/ZipHandles.h"

#include <cstddef>
#include <memory>

namespace corvanta {

// One member of an open archive, read from start to end. libzip checks the member's CRC-32
// when the last byte has been read, so a damaged member fails in read().
class ZipMemberReader {
public:
    ZipMemberReader(zip_t* archive, zip_uint64_t index);

    // Fills up to size bytes; 0 at the end of the member. Throws ZipError.
    std::size_t read(char* buffer, std::size_t size);

private:
    struct Close {
        void operator()(zip_file_t* file) const;
    };
    std::unique_ptr<zip_file_t, Close> file_;
};

} // namespace corvanta
