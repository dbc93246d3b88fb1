/*
 * Turns the characters that could not be printed into one sentence for the user.
 */
#include "pdf/DocumentPdfResult.h"

namespace corvanta {

std::string DocumentPdfResult::message() const {
    if (missing_characters.empty())
        return {};
    return "Some characters cannot be printed with the installed fonts and show as boxes: " +
           missing_characters;
}

} // namespace corvanta
