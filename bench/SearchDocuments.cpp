/*
 * Fills a store whose content depends on nothing but the two counts, so that searches find the
 * same rows in every run. Customers are inserted one by one from the name lists, then a single
 * statement derives the documents from a counter and links them to those customers.
 */
#include "SearchDocuments.h"

#include <iterator>
#include <string>

namespace corvanta::bench {

namespace {

const char* firstNames[] = {"Amina",  "Brian",   "Chloé",   "David", "Esther", "Faith",   "George",
                            "Hassan", "Irene",   "James",   "Kevin", "Lucy",   "Mercy",   "Njeri",
                            "Otieno", "Peter",   "Quentin", "Rose",  "Samuel", "Tabitha", "Umar",
                            "Violet", "Wanjiku", "Xavier",  "Yusuf", "Zawadi"};
const char* lastNames[] = {"Kamau",       "Ochieng",     "Mwangi",  "Wambui", "Kiprono",
                           "Achieng",     "Mutua",       "Njoroge", "Barasa", "Chebet",
                           "Odhiambo",    "Karanja",     "O'Neil",  "Müller", "Smith & Sons",
                           "Traders 50%", "Hardware_Ltd"};

} // namespace

void addSearchDocuments(DatabaseManager& db, std::int64_t customerCount,
                        std::int64_t documentCount) {
    auto& cursor = db.cursor();
    for (std::int64_t i = 0; i < customerCount; ++i) {
        // The first name changes with each customer and the last name after every 26, which gives
        // 442 different names before they repeat: 0 is Amina Kamau, 22 is Wanjiku Kamau and 26 is
        // Amina Ochieng.
        const std::string name = std::string(firstNames[i % std::size(firstNames)]) + " " +
                                 lastNames[(i / std::size(firstNames)) % std::size(lastNames)];
        cursor.execute("INSERT INTO customers (name, phone, email, address) VALUES (?, ?, ?, ?)",
                       {name, "07" + std::to_string(10000000 + i * 7919 % 89999999),
                        "client" + std::to_string(i) + "@mail.example",
                        std::to_string(i % 400) + " Moi Avenue, Nairobi"});
    }
    // Dates count back from a fixed day, not from today, so the numbers stay the same. Document 42
    // is QUO-202611-000042, dated 42 days before 2026-12-20. Customer ids are expected to run from
    // 1. Subtotals go from 0.00 to 4999.99 in whole cents: document 1 has 0.37 and a total of
    // 0.43.
    cursor.execute(
        "INSERT INTO invoices (invoice_number, document_type, customer_id, date_created, status, "
        "subtotal, tax_rate, tax_amount, discount, total_amount) "
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?), "
        "d(i, t, day) AS (SELECT i, i % 4, date('2026-12-20', '-' || (i % 730) || ' days') FROM n) "
        "SELECT CASE t WHEN 0 THEN 'INV' WHEN 1 THEN 'RCT' WHEN 2 THEN 'QUO' ELSE 'DN' END "
        "|| '-' || strftime('%Y%m', day) || '-' || printf('%06d', i), "
        "CASE t WHEN 0 THEN 'Invoice' WHEN 1 THEN 'Receipt' WHEN 2 THEN 'Quotation' "
        "ELSE 'Delivery Note' END, 1 + (i * 7919) % ?, day, "
        "CASE i % 3 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Partial' ELSE 'Unpaid' END, "
        "(i * 37 % 500000) / 100.0, 16.0, (i * 37 % 500000) / 100.0 * 0.16, 0.0, "
        "round((i * 37 % 500000) / 100.0 * 1.16, 2) FROM d",
        {documentCount, customerCount});
    db.conn().commit();
}

const std::vector<std::string>& documentSearchWords() {
    // Built on the first call and shared afterwards. Some words differ in case from what is
    // stored, such as müller and rct-2025.
    static const std::vector<std::string> words = {
        "INV-202403-00", "rct-2025", "000042", "Wanjiku Kamau", "müller",
        "smith & s",     "1234.56",  "qu",     "zzz",           "Traders 50%"};
    return words;
}

} // namespace corvanta::bench
