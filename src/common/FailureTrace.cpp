/*
 * Prints one flushed line with the operation, the exception's dynamic type, found by typeid
 * through the reference, and its message.
 */
#include "common/FailureTrace.h"

#include "common/Platform.h"

#include <ostream>
#include <typeinfo>

namespace corvanta {

void printFailureTrace(std::ostream& out, std::string_view operation, const std::exception& e) {
    out << "Exception in " << operation << ": " << platform::readableTypeName(typeid(e)) << ": "
        << e.what() << std::endl;
}

} // namespace corvanta
