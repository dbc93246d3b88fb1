#include "database/Transaction.h"

#include "database/SqliteConnection.h"

namespace corvanta {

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
