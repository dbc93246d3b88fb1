/*
 * Writes one table of the store as CSV, to a stream, a caller's writer or a file. All three ways
 * meet in the overload that takes a CsvWriter, which picks the export for the kind. That export
 * writes its header, then fetches records in pages by id and turns each into a row of text. One
 * run object passes the rows to the writer and counts them, so that progress can be estimated
 * after a page. The file version writes to a temporary file and commits it only after everything
 * has been written and flushed.
 */
#include "database/CsvExport.h"

#include "common/CsvWriter.h"
#include "common/Formatting.h"
#include "common/PathText.h"
#include "common/Platform.h"
#include "common/TemporaryFile.h"
#include "database/DatabaseManager.h"

#include <cerrno>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace corvanta {

namespace {

// Limits how many records are held in memory at once. It is also what exportPages() compares a
// page with to tell whether it was the last.
constexpr int pageRows = 5000;

// Exact decimals: what is read back is the number stored, to the last bit.
std::string number(double value) {
    // A whole number loses its ".0": "50.0" becomes "50", while "12.5" stays as it is.
    std::string text = shortestDecimal(value);
    if (text.size() > 2 && text.ends_with(".0"))
        text.resize(text.size() - 2);
    return text;
}

// Sums as an accountant reads them: two decimals.
std::string money(double value) {
    return formatTwoDecimals(value);
}

// Counts the records of one export and reports its progress. It keeps references to the writer and
// the callback, so both must outlive it.
class ExportRun {
public:
    ExportRun(CsvWriter& writer, std::int64_t total, const ProgressReporter& progress)
        : writer_(writer)
        , total_(total)
        , progress_(progress) {}

    void write(const std::vector<std::string>& fields) {
        writer_.writeRecord(fields);
        ++done_;
    }

    void reportPage() {
        if (!progress_)
            return;
        // The estimate scales the average record so far to the expected count. With 5001 of 10001
        // records done in 500100 bytes, the average is 100 and the estimate 1000100. Once the
        // count is reached, which can happen early if rows were added after counting, the bytes
        // themselves are given, so the estimate does not fall below what is written.
        const std::uint64_t bytes = writer_.bytesWritten();
        const std::uint64_t estimate =
            done_ >= total_ || done_ == 0
                ? bytes
                : static_cast<std::uint64_t>(double(bytes) / double(done_) * double(total_));
        progress_(bytes, estimate);
    }

    // Gives the same figure twice, so the last report shows the export as complete.
    void finish() {
        if (progress_)
            progress_(writer_.bytesWritten(), writer_.bytesWritten());
    }

private:
    CsvWriter& writer_;
    std::int64_t total_;
    std::int64_t done_ = 0;
    const ProgressReporter& progress_;
};

// Every record of one table, a page at a time, each written by `row`.
template <class Record, class Read, class Row>
void exportPages(ExportRun& run, Read read, Row row) {
    std::int64_t after = 0;
    for (;;) {
        // The read must return records in rising id order, all above after, and no more than
        // pageRows of them; otherwise rows would be repeated or left out.
        const std::vector<Record> page = read(after);
        for (const Record& record : page)
            run.write(row(record));
        run.reportPage();
        // A page that is not full is the last. With exactly 5000 records a second, empty page ends
        // the loop. This test also guarantees that back() below has a record to return.
        if (page.size() < static_cast<std::size_t>(pageRows))
            return;
        after = page.back().id;
    }
}

void exportCustomers(DatabaseManager& db, ExportRun& run, bool pins) {
    std::vector<std::string> header = {"name", "phone", "email", "address"};
    // The header and the rows must follow the same flag, or the cells would not line up with their
    // columns.
    if (pins)
        header.emplace_back("tax_pin");
    run.write(header);
    exportPages<Customer>(
        run, [&](std::int64_t after) { return db.customersAfter(after, pageRows); },
        [&](const Customer& c) {
            std::vector<std::string> row = {c.name, c.phone, c.email, c.address};
            // A customer for whom no value comes back gets an empty cell, which keeps the row as
            // wide as the header.
            if (pins)
                row.push_back(db.decrypt_data(c.tax_pin).value_or(""));
            return row;
        });
}

void exportProducts(DatabaseManager& db, ExportRun& run) {
    run.write({"name", "description", "price"});
    exportPages<Product>(
        run, [&](std::int64_t after) { return db.productsAfter(after, pageRows); },
        [](const Product& p) {
            return std::vector<std::string>{p.name, p.description, number(p.price)};
        });
}

void exportDocuments(DatabaseManager& db, ExportRun& run) {
    run.write({"number", "type", "date", "customer", "status", "subtotal", "tax_rate", "tax_amount",
               "discount", "total"});
    exportPages<ExportedDocument>(
        run, [&](std::int64_t after) { return db.exportedDocumentsAfter(after, pageRows); },
        [](const ExportedDocument& d) {
            // The cells follow the header's order. The sums are rounded to two decimals, but the
            // tax rate is written exactly.
            return std::vector<std::string>{
                d.invoice_number,  d.document_type,      d.date_created,     d.customer_name,
                d.status,          money(d.subtotal),    number(d.tax_rate), money(d.tax_amount),
                money(d.discount), money(d.total_amount)};
        });
}

void exportLineItems(DatabaseManager& db, ExportRun& run) {
    run.write({"document_number", "product", "quantity", "unit_price", "total"});
    exportPages<ExportedLineItem>(
        run, [&](std::int64_t after) { return db.exportedItemsAfter(after, pageRows); },
        [](const ExportedLineItem& t) {
            // Quantity and unit price stay exact, so a price such as 0.125 is not shortened; only
            // the line's total is rounded.
            return std::vector<std::string>{t.invoice_number, t.product_name, number(t.quantity),
                                            number(t.unit_price), money(t.total_price)};
        });
}

DatabaseManager::TransferTable tableOf(CsvExportKind kind) {
    switch (kind) {
    case CsvExportKind::Products:
        return DatabaseManager::TransferTable::Products;
    case CsvExportKind::Documents:
        return DatabaseManager::TransferTable::Documents;
    case CsvExportKind::LineItems:
        return DatabaseManager::TransferTable::LineItems;
    case CsvExportKind::Customers:
        break;
    }
    return DatabaseManager::TransferTable::Customers;
}

} // namespace

void writeCsvExport(DatabaseManager& db, CsvExportKind kind, std::ostream& out,
                    const CsvExportOptions& options, const ProgressReporter& progress) {
    CsvWriter writer(out);
    writeCsvExport(db, kind, writer, options, progress);
}

void writeCsvExport(DatabaseManager& db, CsvExportKind kind, CsvWriter& writer,
                    const CsvExportOptions& options, const ProgressReporter& progress) {
    // One more than the table's rows, because the header is written and counted as a record too.
    ExportRun run(writer, db.countRows(tableOf(kind)) + 1, progress);
    switch (kind) {
    case CsvExportKind::Customers:
        exportCustomers(db, run, options.includeTaxPins);
        break;
    case CsvExportKind::Products:
        exportProducts(db, run);
        break;
    case CsvExportKind::Documents:
        exportDocuments(db, run);
        break;
    case CsvExportKind::LineItems:
        exportLineItems(db, run);
        break;
    }
    run.finish();
}

void writeCsvExportFile(DatabaseManager& db, CsvExportKind kind, const std::filesystem::path& file,
                        const CsvExportOptions& options, const ProgressReporter& progress) {
    // Owner-only: an export may hold tax PINs in plain text.
    TemporaryFile output(file, TemporaryFile::Access::OwnerOnly);
    {
        // The stream lives in an inner block so that it is gone before commit() runs. An exception
        // leaves the function without reaching commit().
        const platform::UniqueFile out = platform::openFile(output.path(), "wb");
        // Reads errno when it is called, so it has to follow the failing call directly.
        const auto failed = [&] {
            return std::runtime_error("Cannot write " + utf8Text(file) + ": " +
                                      std::generic_category().message(errno));
        };
        if (!out)
            throw failed();
        CsvWriter writer([&](std::string_view bytes) {
            if (std::fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size())
                throw failed();
        });
        writeCsvExport(db, kind, writer, options, progress);
        // The C library buffers what fwrite() accepts, so a write error such as a full disk may
        // first show here.
        if (std::fflush(out.get()) != 0)
            throw failed();
    }
    output.commit();
}

} // namespace corvanta
