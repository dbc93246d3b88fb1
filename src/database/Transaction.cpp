#include "database/Transaction.h"

#include "database/SqliteConnection.h"

namespace corvanta {

Transaction::Transaction(SqliteConnection& connection, Lock lock)
    : connection_(connection)
    , nested_(connection.inTransaction()) {
    // Begun here rather than by the first change, so that an operation called inside this
    // one sees that it is nested.
    if (!nested_)
        connection_.executeScript(lock == Lock::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    if (done_)
        return;
    try {
        connection_.rollback();
    } catch (const DatabaseError&) {
        // The failure that brought us here is the one the caller needs to see.
    }
}

void Transaction::commit() {
    if (!nested_)
        connection_.commit();
    done_ = true;
}

} // namespace corvanta
