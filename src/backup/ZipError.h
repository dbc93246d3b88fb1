#pragma once

#include "backup/ZipHandles.h"

#include <stdexcept>
#include <string>

namespace corvanta {

// A failure reported by libzip, carrying its own message and error code.
class ZipError : public std::runtime_error {
public:
    ZipError(int code, const std::string& message);

    // libzip's ZIP_ER_* code
    int code() const noexcept { return code_; }

    // context, when not empty, leads the message, e.g. the file that could not be opened
    static ZipError fromCode(int code, const std::string& context = {});
    static ZipError fromError(zip_error_t* error, const std::string& context = {});

private:
    int code_;
};

} // namespace corvanta
