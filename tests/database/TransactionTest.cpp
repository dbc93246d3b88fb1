/*
 * Checks how Transaction guards nest on the store's one connection: an inner commit is held back
 * until the outermost guard commits, a guard that leaves its scope uncommitted rolls back, and a
 * failing inner guard takes the outer work with it. The cases judge the result by the connection's
 * transaction flag and by counting the customers that remain.
 */
#include "StoreFixture.h"

#include "database/Transaction.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvanta {
namespace {

using testing::StoreFixture;

class TransactionTest : public StoreFixture {
protected:
    std::int64_t customers() { return toInt(query("SELECT COUNT(*) FROM customers")[0][0]); }
};

TEST_F(TransactionTest, AnInnerCommitLeavesTheCommitToTheOuterOne) {
    {
        Transaction outer(store().conn(), Transaction::Lock::Immediate);
        store().add_customer("Asha", "", "", "", std::nullopt); // commits on its own
        EXPECT_TRUE(store().conn().inTransaction());
    } // left without commit
    EXPECT_EQ(customers(), 0);
    EXPECT_FALSE(store().conn().inTransaction());
}

TEST_F(TransactionTest, AnInnerFailureRollsBackTheWhole) {
    Transaction outer(store().conn());
    store().add_customer("Asha", "", "", "", std::nullopt);
    try {
        Transaction inner(store().conn());
        query("INSERT INTO products (name, price) VALUES ('Tea', 1)");
        throw std::runtime_error("midway");
    } catch (const std::runtime_error&) {
    }
    // Unwinding the inner guard has already ended the whole transaction, so the outer commit below
    // finds nothing to save and must not throw.
    EXPECT_FALSE(store().conn().inTransaction());
    outer.commit();
    EXPECT_EQ(customers(), 0);
}

TEST_F(TransactionTest, ADeferredOneIsOpenFromTheStartAndCommitsItsChanges) {
    Transaction tx(store().conn());
    EXPECT_TRUE(store().conn().inTransaction());
    query("INSERT INTO customers (name) VALUES ('Asha')");
    tx.commit();
    EXPECT_FALSE(store().conn().inTransaction());
    EXPECT_EQ(customers(), 1);
}

} // namespace
} // namespace corvanta
