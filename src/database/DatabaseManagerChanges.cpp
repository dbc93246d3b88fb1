/*
 * Passes change entries to ChangeRecord on this manager's cursor and builds the one-line document
 * text they can carry.
 */
#include "database/DatabaseManager.h"

#include "common/Formatting.h"
#include "database/DatabaseError.h"
#include "database/Transaction.h"

namespace corvanta {

void DatabaseManager::createChangeRecord() {
    try {
        ChangeRecord(cursor()).createTable();
        conn().commit();
    } catch (const DatabaseError&) {
        // read-only: nothing can be changed there, so nothing needs recording either
    }
}

// No commit here: create_credit_note calls this before its tx.commit(), so the entry is written
// within the transaction of the change it describes.
void DatabaseManager::record_change(const std::string& action, const std::string& details) {
    ChangeRecord(cursor()).append(action, details);
}

ChangeRecordCheck DatabaseManager::verify_change_record() {
    return ChangeRecord(cursor()).verify();
}

// Reads the stored row, so call it after an insert but before a delete; with no row, id 42 gives
// just "document #42".
std::string DatabaseManager::documentDescription(std::int64_t document_id) {
    auto row = cursor()
                   .execute("SELECT i.invoice_number, i.document_type, c.name, i.total_amount "
                            "FROM invoices i LEFT JOIN customers c ON i.customer_id = c.id "
                            "WHERE i.id = ?",
                            {document_id})
                   .fetchone();
    if (!row)
        return "document #" + std::to_string(document_id);
    // The LEFT JOIN keeps a document that has no matching customer, and its name is then null.
    const std::string customer = isNull(row->at(2)) ? "no customer" : toText(row->at(2));
    return toText(row->at(0)) + " · " + toText(row->at(1)) + " · " + customer + " · " +
           formatTwoDecimals(toReal(row->at(3)));
}

} // namespace corvanta
