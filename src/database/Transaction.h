#pragma once

namespace corvanta {

class SqliteConnection;

// The statements of one store operation: commit() makes them durable together; leaving the
// scope without it (a failure) rolls back whatever they changed, so that no half-done
// operation stays behind and no write lock outlives the operation.
class Transaction {
public:
    explicit Transaction(SqliteConnection& connection)
        : connection_(connection) {}
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    SqliteConnection& connection_;
    bool done_ = false;
};

} // namespace corvanta
