/*
 * Reads one archive member through a libzip file handle that is closed with the object, and throws
 * libzip's failures as ZipError.
 */
#include "backup/ZipMemberReader.h"

#include "backup/ZipError.h"

#include <zip.h>

namespace corvanta {

void ZipMemberReader::Close::operator()(zip_file_t* file) const {
    zip_fclose(file);
}

ZipMemberReader::ZipMemberReader(zip_t* archive, zip_uint64_t index)
    : file_(zip_fopen_index(archive, index, 0)) {
    // With no file handle, the error is in the archive; once open, read failures are kept in the
    // file handle.
    if (!file_)
        throw ZipError::fromError(zip_get_error(archive));
}

std::size_t ZipMemberReader::read(char* buffer, std::size_t size) {
    zip_int64_t count = zip_fread(file_.get(), buffer, size);
    if (count < 0)
        throw ZipError::fromError(zip_file_get_error(file_.get()));
    return static_cast<std::size_t>(count);
}

} // namespace corvanta
