#pragma once

#include <csetjmp>
#include <cstdio>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace corvanta {

// libjpeg reports a fatal error through error_exit, which must not return: this one keeps
// libjpeg's message and jumps back to the setjmp of the operation that called libjpeg.
// Only C frames may lie between, and whatever has a destructor lives outside that frame.
struct JpegErrors {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];

    // Makes these the error handling of the (de)compressor; warnings about slightly damaged
    // data, which libjpeg would print, are dropped: the picture is still usable.
    jpeg_error_mgr* install();
};

} // namespace corvanta
