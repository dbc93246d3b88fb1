/*
 * Each test exports a store filled with awkward text and numbers to CSV, or feeds CSV text to the
 * import previews, and checks the result against the store itself. Exports are judged from
 * outside: python3's csv module reads the file, a script hands the fields back in hex, and the
 * rows are compared with ones built from the store. Imports go in two steps, a preview that
 * collects sound rows and problems, then a write of the preview's rows. The fixture's SetUp fills
 * the store in a fixed order that several tests rely on by index. Tests that need python3 skip
 * themselves where it is not installed.
 */
#include "StoreFixture.h"

#include "common/Formatting.h"
#include "database/CsvExport.h"
#include "database/CsvImport.h"
#include "support/FileMode.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace corvanta {

void PrintTo(const NewCustomer& c, std::ostream* os) {
    *os << "{" << c.name << "|" << c.phone << "|" << c.email << "|" << c.address << "|"
        << c.tax_pin.value_or("<none>") << "}";
}

namespace testing {
namespace {

using ::testing::ElementsAre;
using Records = std::vector<std::vector<std::string>>;

// Turns two hex digits at a time into one byte, so "5a" gives "Z". Testing i + 1 rather than
// size() - 1 keeps the loop from running on an empty string, and a last digit without a partner is
// dropped. std::stoi throws if a pair does not start with a hex digit.
std::string unhex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Importing csv, not just starting the interpreter, proves that the module the reader needs is
// there. The output is discarded so that a missing python3 does not clutter the test log.
bool pythonPresent() {
    return std::system("python3 -c 'import csv' >/dev/null 2>&1") == 0;
}

// The file as python3's csv module reads it.
Records readByPython(const std::filesystem::path& file) {
    const std::string command =
        std::string("python3 '") + CSV_READER_SCRIPT + "' '" + file.string() + "'";
    // The deleter is pclose, since a stream from popen must not be closed with fclose. It runs
    // when the function returns, after all the output has been read.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    Records records;
    std::string output;
    char buffer[4096];
    // The loop ends when fread returns 0. Everything is gathered before it is split, because a
    // record can straddle two 4096-byte blocks.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        output.append(buffer, n);
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::istringstream words(line);
        // One output line is one record and its words are the fields in hex, so a line break or a
        // space inside a field cannot split it here. An empty field comes as "-", because >> skips
        // blanks and would otherwise lose the field and shift those after it.
        for (std::string word; words >> word;)
            fields.push_back(word == "-" ? "" : unhex(word));
        records.push_back(fields);
    }
    return records;
}

// A store whose records hold everything CSV makes awkward.
class CsvTransfer : public StoreFixture {
protected:
    // The order matters: the tests take the first customer as the owner of the documents and the
    // third as the padded one, so new customers belong after these.
    void SetUp() override {
        store().add_customer("Kamau, Njoroge & Sons", "+254 700 \"1\"", "k@x.test",
                             "Line one\nLine two\r\nLine three", std::string("P051234567Z"));
        store().add_customer("Zoë Ångström", "", "", "Straße 5; Köln", std::nullopt);
        // An empty PIN stands beside the missing one of the customer before. Both become an empty
        // field in the file.
        store().add_customer("  padded  ", "0700", "e", "tab\there", std::string(""));
        store().add_product("Widget, \"large\"", "multi\nline", 1234.5);
        // In doubles this is -0.30000000000000004, not -0.3, so a price written with too few
        // digits would not read back equal.
        store().add_product("Refund", "négatif", -0.1 - 0.2);
        store().add_product("Tiny", "", 1e-7);
        const auto kamau = store().get_all_customers().front().id;
        // The fraction .125 is exact in binary, so rounding this amount to cents is a true tie and
        // not an accident of representation.
        addDocument(kamau, -26.125, "Receipt", "Paid", {2024, 1, 31, 8, 0, 0});
        // The item totals agree with their factors: 2.5 times 4 is 10, and 1 times -3 is -3. The
        // second item also brings a negative amount into the line item export.
        store().create_document(kamau, {{"Nut, bolt", 2.5, 4, 10}, {"Ünïcødé \"x\"", 1, -3, -3}},
                                16, 1.5, "Invoice", "Unpaid");
        // The customer is deleted only after its document exists, which gives the documents test a
        // row whose customer can no longer be looked up by name.
        const auto gone = addCustomer("Gone Ltd");
        addDocument(gone, 5);
        store().delete_customer(gone);
    }

    // The file name is the same for every kind, so a second call replaces the first export. Read
    // or copy the file before exporting again.
    std::filesystem::path exported(CsvExportKind kind, bool pins = false) {
        const auto file = dir / "export.csv";
        writeCsvExportFile(store(), kind, file, CsvExportOptions{pins});
        return file;
    }
};

// Whole numbers are expected without a decimal part: "4.0" becomes "4", while "2.5" stays as it
// is. Only a final ".0" is cut, so no digit that carries value is lost.
std::string number(double value) {
    std::string text = shortestDecimal(value);
    return text.ends_with(".0") ? text.substr(0, text.size() - 2) : text;
}

TEST_F(CsvTransfer, CustomersReadBackByPythonWithPinsWhenAsked) {
    if (!pythonPresent())
        GTEST_SKIP() << "python3 is not installed";
    Records expected = {{"name", "phone", "email", "address", "tax_pin"}};
    for (const auto& c : store().get_all_customers())
        expected.push_back(
            {c.name, c.phone, c.email, c.address, store().decrypt_data(c.tax_pin).value_or("")});
    EXPECT_EQ(readByPython(exported(CsvExportKind::Customers, true)), expected);

    // Without the option the PIN column is gone altogether, heading included, rather than left
    // blank. Dropping the last field of every row, the header too, gives just that.
    for (auto& row : expected)
        row.pop_back();
    EXPECT_EQ(readByPython(exported(CsvExportKind::Customers)), expected);
}

TEST_F(CsvTransfer, ProductsReadBackByPythonToTheExactPrice) {
    if (!pythonPresent())
        GTEST_SKIP() << "python3 is not installed";
    const Records read = readByPython(exported(CsvExportKind::Products));
    const auto products = store().get_all_products();
    // This has to stop the test on a mismatch, because the loop below indexes read by the product
    // count plus one for the header.
    ASSERT_EQ(read.size(), products.size() + 1);
    EXPECT_THAT(read.front(), ElementsAre("name", "description", "price"));
    for (std::size_t i = 0; i < products.size(); ++i) {
        EXPECT_THAT(read[i + 1], ElementsAre(products[i].name, products[i].description,
                                             number(products[i].price)));
        // Exact equality is intended, with no tolerance: the decimal text must parse to the very
        // same double that the store holds.
        EXPECT_EQ(std::strtod(read[i + 1][2].c_str(), nullptr), products[i].price);
    }
}

TEST_F(CsvTransfer, DocumentsReadBackByPythonOneRowEach) {
    if (!pythonPresent())
        GTEST_SKIP() << "python3 is not installed";
    Records expected = {{"number", "type", "date", "customer", "status", "subtotal", "tax_rate",
                         "tax_amount", "discount", "total"}};
    const auto raw = store().debug_get_all_invoices_raw();
    // The export lists the documents in the opposite order to the raw rows, hence the reverse
    // iterators.
    for (auto row = raw.rows.rbegin(); row != raw.rows.rend(); ++row) {
        // Cells are fetched by column name, so the test does not depend on the order of columns in
        // the table.
        const auto at = [&](const char* column) {
            return row->at(raw.column(column));
        };
        const auto customer = query("SELECT name FROM customers WHERE id = ?", {at("customer_id")});
        // Money goes through formatTwoDecimals, but the tax rate keeps all its digits through
        // number. A customer that is not found gives an empty field, and the document still has
        // its row.
        expected.push_back(
            {toText(at("invoice_number")), toText(at("document_type")), toText(at("date_created")),
             customer.empty() ? "" : toText(customer.front().at(0)), toText(at("status")),
             formatTwoDecimals(toReal(at("subtotal"))), number(toReal(at("tax_rate"))),
             formatTwoDecimals(toReal(at("tax_amount"))), formatTwoDecimals(toReal(at("discount"))),
             formatTwoDecimals(toReal(at("total_amount")))});
    }
    const Records read = readByPython(exported(CsvExportKind::Documents));
    EXPECT_EQ(read, expected);
    // The expected rows take their text from formatTwoDecimals, so a changed rounding rule could
    // alter both sides alike. This literal pins the rule itself, on the first document that SetUp
    // adds.
    EXPECT_EQ(read[1][9], "-26.12"); // half a cent to the even digit, the sign kept
}

TEST_F(CsvTransfer, LineItemsReadBackByPythonWithTheirDocumentNumbers) {
    if (!pythonPresent())
        GTEST_SKIP() << "python3 is not installed";
    Records expected = {{"document_number", "product", "quantity", "unit_price", "total"}};
    for (const auto& row : query("SELECT i.invoice_number, t.product_name, t.quantity, "
                                 "t.unit_price, t.total_price FROM invoice_items t "
                                 "JOIN invoices i ON i.id = t.invoice_id ORDER BY t.id"))
        expected.push_back({toText(row[0]), toText(row[1]), number(toReal(row[2])),
                            number(toReal(row[3])), formatTwoDecimals(toReal(row[4]))});
    EXPECT_EQ(readByPython(exported(CsvExportKind::LineItems)), expected);
    // One header and four items. The expected rows come from a query, so the fixed count catches a
    // query that silently finds fewer.
    EXPECT_EQ(expected.size(), 5u);
}

// An export may hold tax PINs in plain text: only its owner reads it, and a failed export
// leaves an earlier file at the name untouched.
TEST_F(CsvTransfer, ExportFileIsOwnerOnlyAndReplacesWhole) {
    const auto file = exported(CsvExportKind::Customers, true);
#ifndef _WIN32
    EXPECT_EQ(modeOf(file), "0600");
#endif
    const auto before = std::filesystem::file_size(file);
    // Closing the store makes the next export fail. That export asks for no PIN column, so a file
    // it had replaced or cut short would differ in size from the one before.
    store().close();
    EXPECT_THROW(writeCsvExportFile(store(), CsvExportKind::Customers, file), DatabaseError);
    EXPECT_EQ(std::filesystem::file_size(file), before);
}

TEST_F(CsvTransfer, ExportReportsProgressUpToTheWholeSize) {
    std::ostringstream out;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    writeCsvExport(
        store(), CsvExportKind::Customers, out, {},
        [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); });
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // reported.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(),
              std::make_pair(std::uint64_t(out.str().size()), std::uint64_t(out.str().size())));
}

// What comes back from an export, without what the store adds (ids, times, the token).
std::vector<NewCustomer> plainCustomers(DatabaseManager& db) {
    std::vector<NewCustomer> plain;
    // Each PIN is decrypted by the store it came from, so two stores are compared by plain text
    // and never by their sealed values.
    for (const auto& c : db.get_all_customers())
        // No PIN and an empty one read the same in a file.
        plain.push_back(
            {c.name, c.phone, c.email, c.address, db.decrypt_data(c.tax_pin).value_or("")});
    return plain;
}

std::vector<NewProduct> plainProducts(DatabaseManager& db) {
    std::vector<NewProduct> plain;
    for (const auto& p : db.get_all_products())
        plain.push_back({p.name, p.description, p.price});
    return plain;
}

TEST_F(CsvTransfer, AnExportImportedAgainGivesTheSameCustomersAndProducts) {
    const auto customers = exported(CsvExportKind::Customers, true);
    // The products export below writes to the same export.csv, so the customers file is set aside
    // first.
    std::filesystem::copy_file(customers, dir / "customers.csv");
    const auto products = exported(CsvExportKind::Products);

    auto other = open(dir / "other.db");
    const auto customerPreview = previewCustomerImportFile(dir / "customers.csv");
    const auto productPreview = previewProductImportFile(products);
    ASSERT_TRUE(customerPreview.importable());
    ASSERT_TRUE(productPreview.importable());
    other->importCustomers(customerPreview.rows);
    other->importProducts(productPreview.rows);

    // Leading and trailing blanks are trimmed on import, as a spreadsheet's cells suggest.
    auto expected = plainCustomers(store());
    // Index 2 is the third customer of SetUp, "  padded  ". Its name is the only value that the
    // round trip changes: inner tabs, line breaks and quotes come back as they were.
    expected[2].name = "padded";
    EXPECT_EQ(plainCustomers(*other), expected);
    EXPECT_EQ(plainProducts(*other), plainProducts(store()));
}

TEST_F(CsvTransfer, ImportedPinsAreSealed) {
    // The header tests the loose matching: semicolons as separators, and names that differ in
    // case, blank or hyphen from those the export writes. Phone and address are absent, and Notes
    // is reported but does not block the import.
    std::istringstream file("Name;TAX PIN;E-Mail;Notes\nAmina;A123;a@x.test;vip\n");
    const auto preview = previewCustomerImport(file);
    EXPECT_THAT(preview.unknownColumns, ElementsAre("Notes"));
    auto other = open(dir / "other.db");
    other->importCustomers(preview.rows);
    const auto stored = other->get_all_customers().at(0);
    EXPECT_EQ(stored.email, "a@x.test");
    ASSERT_TRUE(stored.tax_pin);
    // Finding no trace of the PIN in the stored text is not enough, as a lost PIN would pass too.
    // The decryption below shows that it is still there.
    EXPECT_EQ(stored.tax_pin->find("A123"), std::string::npos);
    EXPECT_EQ(other->decrypt_data(stored.tax_pin), "A123");
}

TEST_F(CsvTransfer, PreviewListsEveryBadRowWithItsLine) {
    std::istringstream file("name,price,description\n"
                            "A,1\n"
                            ",2\n"
                            "\"B\nC\",x,\"d\"\n"
                            "D,12,5,extra\n"
                            "E,  \n"
                            "F,inf\n"
                            "G,12.50\n");
    const auto preview = previewProductImport(file);
    EXPECT_THAT(preview.problems,
                ElementsAre(ImportProblem{3, "the name is missing"},
                            ImportProblem{4, "the price \"x\" is not a number (e.g., 50.00)"},
                            ImportProblem{6, "it has 4 fields, the header has 3"},
                            ImportProblem{7, "the price is missing"},
                            ImportProblem{8, "the price \"inf\" is not a number (e.g., 50.00)"}));
    EXPECT_THAT(preview.lines, ElementsAre(2u, 9u));
    EXPECT_FALSE(preview.importable());
}

struct BadFile {
    // This becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    bool products;
    std::function<void(std::ofstream&)> write;
    const char* message;
};

// Deriving from CsvTransfer means that the store already holds records, so the test also notices a
// failed import that removes or changes them.
class BadImport : public CsvTransfer, public ::testing::WithParamInterface<BadFile> {};

// The whole import as the page runs it: a preview, then the rows when every one is sound.
std::string importFile(DatabaseManager& db, bool products, const std::filesystem::path& file) {
    // A file can fail in two ways. Bad rows are listed in the preview, and the first is returned
    // as "Line N: reason"; a file that cannot be read as CSV at all throws CsvError, whose text is
    // returned. Any other exception passes through and fails the test.
    try {
        if (products) {
            const auto preview = previewProductImportFile(file);
            if (!preview.importable())
                return "Line " + std::to_string(preview.problems.at(0).line) + ": " +
                       preview.problems.at(0).reason;
            db.importProducts(preview.rows);
        } else {
            const auto preview = previewCustomerImportFile(file);
            if (!preview.importable())
                return "Line " + std::to_string(preview.problems.at(0).line) + ": " +
                       preview.problems.at(0).reason;
            db.importCustomers(preview.rows);
        }
        return "imported";
    } catch (const CsvError& e) {
        return e.what();
    }
}

TEST_P(BadImport, GivesItsMessageAndWritesNothing) {
    const auto file = dir / "bad.csv";
    {
        // The inner block closes the stream, so every byte is on disk before the import opens the
        // file. Binary mode keeps line ends and control bytes as the case wrote them.
        std::ofstream out(file, std::ios::binary);
        GetParam().write(out);
    }
    const auto customers = store().get_all_customers();
    const auto products = store().get_all_products();
    EXPECT_EQ(importFile(store(), GetParam().products, file), GetParam().message);
    EXPECT_EQ(store().get_all_customers(), customers);
    EXPECT_EQ(store().get_all_products(), products);
}

// The binary case passes its length of 16 to write because the data holds zero bytes, at which <<
// would stop.
INSTANTIATE_TEST_SUITE_P(
    Csv, BadImport,
    ::testing::Values(
        BadFile{"no_name_column", false,
                [](std::ofstream& out) { out << "phone,email\n0700,a@x.test\n"; },
                "The file has no \"name\" column."},
        BadFile{"bad_price_on_line_7", true,
                [](std::ofstream& out) {
                    out << "name,price\n";
                    for (int i = 2; i < 7; ++i)
                        out << "P" << i << "," << i << ".50\n";
                    out << "P7,12,50\nP8,3\n";
                },
                "Line 7: it has 3 fields, the header has 2"},
        BadFile{"comma_decimal_price", true,
                [](std::ofstream& out) { out << "name;price\nNut;12,50\n"; },
                "Line 2: the price \"12,50\" is not a number (e.g., 50.00)"},
        BadFile{"empty", false, [](std::ofstream&) {}, "The file is empty."},
        BadFile{"header_only", false, [](std::ofstream& out) { out << "name\r\n"; },
                "The file has a header but no rows."},
        BadFile{"binary", false,
                [](std::ofstream& out) { out.write("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); },
                "The file holds binary data, not CSV text."},
        BadFile{"one_line_of_100_mb", false,
                [](std::ofstream& out) {
                    // A block of 1 MiB written 100 times without a line break, so the limit on
                    // line length has to stop the reader.
                    const std::string block(1 << 20, 'x');
                    for (int i = 0; i < 100; ++i)
                        out << block;
                },
                "Line 1 is longer than 1 MB: this does not look like a CSV file."},
        BadFile{"name_twice", false, [](std::ofstream& out) { out << "Name,NAME\na,b\n"; },
                "The column \"name\" appears twice in the header."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testing
} // namespace corvanta
