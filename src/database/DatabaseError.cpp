/*
 * Turns the connection's latest failure into an exception carrying message and code.
 */
#include "database/DatabaseError.h"

#include <sqlite3.h>

namespace corvanta {

DatabaseError DatabaseError::fromEngine(sqlite3* db) {
    return DatabaseError(sqlite3_errmsg(db), sqlite3_extended_errcode(db));
}

} // namespace corvanta
