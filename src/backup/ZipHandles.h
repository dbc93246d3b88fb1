#pragma once

#include <cstdint>

// libzip's handle types, declared the way <zip.h> declares them, so that the backup's headers
// carry no libzip include: only the backup's own sources, which link it, include <zip.h>.
extern "C" {
struct zip;
struct zip_file;
struct zip_error;
typedef struct zip zip_t;
typedef struct zip_file zip_file_t;
typedef struct zip_error zip_error_t;
typedef uint64_t zip_uint64_t;
}
