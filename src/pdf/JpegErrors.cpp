/*
 * Turns libjpeg's fatal errors into a stored message and a longjmp.
 */
#include "pdf/JpegErrors.h"

namespace corvanta {

namespace {

void onFatalError(j_common_ptr cinfo) {
    // The cast relies on base being the first member of JpegErrors, so both share one address.
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr) {}

} // namespace

jpeg_error_mgr* JpegErrors::install() {
    jpeg_error_mgr* manager = jpeg_std_error(&base);
    manager->error_exit = onFatalError;
    manager->output_message = ignoreMessage;
    return manager;
}

} // namespace corvanta
