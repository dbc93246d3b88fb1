#include "database/Transaction.h"

#include "database/SqliteConnection.h"

namespace corvanta {

Transaction::Transaction(SqliteConnection& connection, Lock lock)
    : connection_(connection) {
    if (lock == Lock::Immediate && !connection_.inTransaction())
        connection_.executeScript("BEGIN IMMEDIATE");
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
    connection_.commit();
    done_ = true;
}

} // namespace corvanta
