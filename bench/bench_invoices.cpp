// The Invoices page is built afresh on every visit, its saved documents list is read again
// after every save, status change and delete, and its customer box lists every customer.
// Timed with 10,000 customers, 1,000 products and 1,000, 100,000 or 1,000,000 stored
// documents: the page built and first painted; one save with its list refill and repaint;
// the list refill and repaint alone; one key typed into a Qty entry with the totals and the
// repaint it causes; a customer picked, with the link candidates looked up; the customer
// box's list opened. Goals: the page under 60 ms, the refill under 20 ms, the rest well
// under 100 ms.

#include "BenchSupport.h"
#include "PageBench.h"

#include "database/DatabaseManager.h"
#include "kit/ComboBox.h"
#include "kit/Entry.h"
#include "kit/OptionMenu.h"
#include "support/CaptureStdout.h"
#include "support/ScriptedServices.h"
#include "views/InvoiceView.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>

namespace {

using namespace corvanta;
using corvanta::testing::CaptureStdout;
using corvanta::testing::ScriptedServices;

constexpr std::int64_t customers = 10000;
constexpr std::int64_t products = 1000;

// Each filled in one statement, so that the fixture builds quickly. The documents cycle
// through the four types and three statuses, each with one line item, spread over the
// customers.
void fill(DatabaseManager& db, std::int64_t documents) {
    const char* numbers =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
    db.cursor().execute(std::string("INSERT INTO customers (name, phone, email, address) ") +
                            numbers +
                            "SELECT 'Customer ' || i, '0700 ' || i, 'c' || i || '@example.com', "
                            "'P.O. Box ' || i FROM n",
                        {customers});
    db.cursor().execute(std::string("INSERT INTO products (name, description, price) ") + numbers +
                            "SELECT 'Product ' || i, 'Description', i * 1.5 FROM n",
                        {products});
    db.cursor().execute(
        std::string("INSERT INTO invoices (invoice_number, document_type, customer_id, "
                    "date_created, status, subtotal, tax_rate, tax_amount, discount, "
                    "total_amount) ") +
            numbers +
            "SELECT 'DOC-202401-' || i, "
            "CASE i % 4 WHEN 0 THEN 'Invoice' WHEN 1 THEN 'Receipt' WHEN 2 THEN 'Quotation' "
            "ELSE 'Delivery Note' END, 1 + i % ?, '2024-01-15', "
            "CASE i % 3 WHEN 0 THEN 'Paid' WHEN 1 THEN 'Partial' ELSE 'Unpaid' END, "
            "100, 16, 16, 0, 116 FROM n",
        {documents, customers});
    db.cursor().execute("INSERT INTO invoice_items (invoice_id, product_name, quantity, "
                        "unit_price, total_price) SELECT id, 'Product', 1, 100, 100 FROM invoices");
    db.conn().commit();
    db.rebuild_figures();
}

bench::StoreFolders stores(fill);

using bench::settleAndPaint;

// The page's first paint delivers what building it posted, as every later paint does.
using ShownPage = bench::SettledPage<InvoiceView>;

// Takes the document a round saved away again, so that the count stays as it was. Through
// the store, which keeps the figures: deleted around it, the next opening would build them
// again.
void deleteNewest(DatabaseManager& store) {
    store.delete_invoice(
        toInt(store.cursor().execute("SELECT MAX(id) FROM invoices").fetchone()->at(0)));
}

void BM_InvoicesBuildAndPaint(benchmark::State& state) {
    stores.use(state.range(0));
    bench::PageHost host;
    CaptureStdout quiet; // each page prints its connection line
    for (auto _ : state)
        bench::buildSettleAndPaint<InvoiceView>(host);
}

void BM_InvoicesSaveAndRefill(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    ScriptedServices services;
    ShownPage shown;
    InvoiceView& page = *shown.page;
    // Opened once, so that neither its opening nor its closing is timed.
    DatabaseManager store;
    for (auto _ : state) {
        state.PauseTiming(); // the user fills the form
        page.customer_combo()->set(page.customer_keys().at(1234));
        page.add_item_row();
        page.items().back().combo->set(page.product_keys().at(10));
        page.items().back().qty->setText("2");
        page.items().back().price->setText("15");
        page.tax_entry()->setText("16");
        state.ResumeTiming();

        page.save_invoice();
        settleAndPaint(page);

        state.PauseTiming();
        deleteNewest(store);
        services.messages.clear();
        state.ResumeTiming();
    }
}

// What the page does after a save's "Success": the saved documents list read again, with
// the new document on top, its rows rebuilt and the page repainted, without the save itself.
void BM_InvoicesRefillList(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    ShownPage shown;
    InvoiceView& page = *shown.page;
    DatabaseManager store; // opened once, so that neither its opening nor its closing is timed
    for (auto _ : state) {
        state.PauseTiming(); // the save the refill follows
        store.create_document(1234, {{"Product 10", 2, 15, 30}}, 16, 0);
        state.ResumeTiming();

        page.load_saved_invoices();
        settleAndPaint(page);

        state.PauseTiming();
        deleteNewest(store);
        state.ResumeTiming();
    }
}

void BM_InvoicesTypeQtyKey(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    ShownPage shown;
    InvoiceView& page = *shown.page;
    for (int i = 0; i < 5; ++i) {
        page.add_item_row();
        page.items().back().price->setText("12.5");
    }
    settleAndPaint(page);
    QWidget* qty = page.items().back().qty;
    bool typed = false;
    for (auto _ : state) {
        if (typed)
            bench::pressKey(qty, Qt::Key_Backspace, {});
        else
            bench::pressKey(qty, Qt::Key_3, "3");
        typed = !typed;
        settleAndPaint(page);
    }
}

// A pick in the customer box looks up the customer's link candidates among every document.
void BM_InvoicesPickCustomer(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    ShownPage shown;
    InvoiceView& page = *shown.page;
    page.doc_type_menu()->pick("Delivery Note"); // both candidate queries
    for (auto _ : state) {
        page.customer_combo()->set(page.customer_keys().at(42));
        emit page.customer_combo()->textActivated(page.customer_keys().at(42));
        settleAndPaint(page);
    }
}

void BM_InvoicesOpenCustomerList(benchmark::State& state) {
    stores.use(state.range(0));
    CaptureStdout quiet;
    ShownPage shown;
    ComboBox* box = shown.page->customer_combo();
    for (auto _ : state) {
        box->showPopup();
        bench::paint(*box->view());
        box->hidePopup();
    }
}

void documentCounts(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_InvoicesBuildAndPaint)->Apply(documentCounts);
BENCHMARK(BM_InvoicesSaveAndRefill)->Apply(documentCounts);
BENCHMARK(BM_InvoicesRefillList)->Apply(documentCounts);
BENCHMARK(BM_InvoicesTypeQtyKey)->Apply(documentCounts);
BENCHMARK(BM_InvoicesPickCustomer)->Apply(documentCounts);
BENCHMARK(BM_InvoicesOpenCustomerList)->Apply(documentCounts);

} // namespace
