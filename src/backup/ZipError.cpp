/*
 * Turns libzip errors into exceptions that keep the ZIP_ER_* code beside the text. fromCode()
 * wraps a bare code in a temporary zip_error_t and leaves the rest to fromError().
 */
#include "backup/ZipError.h"

#include <zip.h>

namespace corvanta {

ZipError::ZipError(int code, const std::string& message)
    : std::runtime_error(message)
    , code_(code) {}

ZipError ZipError::fromCode(int code, const std::string& context) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The message must be copied before zip_error_fini(), which frees text that libzip made for
    // it.
    ZipError result = fromError(&error, context);
    zip_error_fini(&error);
    return result;
}

ZipError ZipError::fromError(zip_error_t* error, const std::string& context) {
    std::string message = zip_error_strerror(error);
    if (!context.empty())
        message = context + ": " + message;
    return ZipError(zip_error_code_zip(error), message);
}

} // namespace corvanta
