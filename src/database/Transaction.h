#pragma once

namespace corvanta {

class SqliteConnection;

// The statements of one store operation: commit() makes them durable together; leaving the
// scope without it (a failure) rolls back whatever they changed, so that no half-done
// operation stays behind and no write lock outlives the operation.
//
// A transaction begun while another is open on the connection is part of it: its commit()
// leaves the commit to the outer one, so that an operation made of other operations (a
// receipt with the payment it records) commits once, whole. Its failure still rolls back
// everything.
class Transaction {
public:
    enum class Lock {
        Deferred,  // the write lock is taken by the first statement that changes data
        Immediate, // the write lock is taken now, waiting for other connections to finish
    };

    // With Lock::Immediate, an operation that reads before it writes sees nothing another
    // connection could change before its own write; throws DatabaseError when the lock
    // cannot be had within the connection's wait for locks.
    explicit Transaction(SqliteConnection& connection, Lock lock = Lock::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    SqliteConnection& connection_;
    bool nested_;
    bool done_ = false;
};

} // namespace corvanta
