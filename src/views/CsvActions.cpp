/*
 * Runs a page's CSV export and import as a chain of system dialogs. An export asks for a path,
 * then writes the file under a progress display. Both imports share one template that leads from
 * the file choice through reading, a problem list or a preview, and a confirmation to the store.
 * The DatabaseManager passed in serves only for its file path, from which the work callbacks open
 * connections of their own. Exceptions thrown by the work end in an error box here.
 */
#include "views/CsvActions.h"

#include "common/CsvReader.h"
#include "common/Formatting.h"
#include "common/PathText.h"
#include "common/SystemServices.h"
#include "database/CsvImport.h"
#include "database/DatabaseManager.h"

#include <exception>
#include <optional>

namespace corvanta {

namespace {

constexpr std::size_t previewRows = 5;

// Shared by the open and the save dialog; an import passes an empty file name, as it has none to
// suggest.
FileDialogOptions csvDialog(const std::string& title, const std::string& fileName) {
    return {title, {{"CSV Files", "*.csv *.txt"}, {"All Files", "*"}}, ".csv", fileName};
}

// One problem is enough to refuse the whole file, so every problem is listed with its line,
// letting the user correct them in one go.
std::string problemsText(const std::vector<ImportProblem>& problems) {
    std::string text = "Nothing was imported: " + std::to_string(problems.size()) +
                       (problems.size() == 1 ? " row cannot" : " rows cannot") + " be imported.\n";
    for (const auto& p : problems)
        text += "\nLine " + std::to_string(p.line) + ": " + p.reason;
    return text;
}

// Builds the question put before an import. The lines and rows of a preview are indexed together,
// so lines[i] must belong to rows[i]. With 8 rows the question counts all 8 but writes out the
// first 5; with 3 rows the loop stops at 3.
template <class Preview>
std::string summary(const Preview& preview, const char* what,
                    std::string (*rowText)(const typename decltype(Preview::rows)::value_type&)) {
    std::string text = "Import " + std::to_string(preview.rows.size()) + " " + what + "?\n";
    if (!preview.unknownColumns.empty()) {
        text += "\nColumns left out:";
        for (const auto& c : preview.unknownColumns)
            text += " \"" + c + "\"";
        text += "\n";
    }
    text += "\nFirst rows:";
    for (std::size_t i = 0; i < preview.rows.size() && i < previewRows; ++i)
        text += "\nLine " + std::to_string(preview.lines[i]) + ": " + rowText(preview.rows[i]);
    return text;
}

// Empty parts are skipped, so a customer with only a name and an e-mail shows as the two joined by
// one dot. A tax PIN is mentioned but its value is not shown.
std::string customerText(const NewCustomer& c) {
    std::string text = c.name;
    for (const auto* part : {&c.phone, &c.email, &c.address})
        if (!part->empty())
            text += " · " + *part;
    if (c.tax_pin)
        text += " · tax PIN";
    return text;
}

std::string productText(const NewProduct& p) {
    return p.name + (p.description.empty() ? "" : " · " + p.description) + " · " +
           formatTwoDecimals(p.price);
}

// Gives true only once import has returned without throwing; a cancelled file choice, a refused
// file, a "no" to the preview or an exception gives false. The parameter type of rowText is
// derived from Preview::rows, so a reader and a formatter for different records do not compile
// together.
template <class Preview, class Import>
bool importThroughDialog(
    const char* what, Preview (*read)(const std::filesystem::path&),
    std::string (*rowText)(const typename decltype(Preview::rows)::value_type&), Import import) {
    const auto chosen =
        systemServices().askOpenFileName(csvDialog(std::string("Import ") + what, ""));
    if (!chosen || chosen->empty())
        return false;
    try {
        // Filled inside the progress callback and read after it, so this relies on runWithProgress
        // returning only when the callback is done.
        std::optional<Preview> preview;
        systemServices().runWithProgress("Reading " + utf8Text(chosen->filename()),
                                         [&](const ProgressReporter&) { preview = read(*chosen); });
        if (!preview->problems.empty()) {
            systemServices().showError("Import", problemsText(preview->problems));
            return false;
        }
        if (!systemServices().askYesNo("Import", summary(*preview, what, rowText)))
            return false;
        // On a connection of its own, as the work runs off the interface thread.
        systemServices().runWithProgress(std::string("Importing ") + what,
                                         [&](const ProgressReporter&) { import(preview->rows); });
        systemServices().showInfo("Success", "Imported " + std::to_string(preview->rows.size()) +
                                                 " " + what + ".");
        return true;
    } catch (const std::exception& e) {
        systemServices().showError("Import", std::string("Nothing was imported:\n") + e.what());
        return false;
    }
}

} // namespace

// A dismissed dialog or an empty path ends the export without a message. The callback holds the
// path, kind and options by reference, so they have to outlive the writing.
void exportCsvThroughDialog(DatabaseManager& db, CsvExportKind kind,
                            const std::string& initialFileName, const CsvExportOptions& options) {
    const auto path = systemServices().askSaveFileName(csvDialog("Export CSV", initialFileName));
    if (!path || path->empty())
        return;
    try {
        const std::filesystem::path& file = db.db_name();
        systemServices().runWithProgress(
            "Exporting " + utf8Text(path->filename()), [&](const ProgressReporter& progress) {
                // A connection of its own: the page's stays
                // with the interface thread.
                DatabaseManager own(file);
                writeCsvExportFile(own, kind, *path, options, progress);
            });
        systemServices().showInfo("Success", "Exported to:\n" + utf8Text(*path));
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to export:\n") + e.what());
    }
}

// The lambda carries a copy of the file path rather than db, so the page's connection is not
// touched while the rows are stored.
bool importCustomersThroughDialog(DatabaseManager& db) {
    return importThroughDialog<CustomerImportPreview>(
        "customers", previewCustomerImportFile, customerText,
        [file = db.db_name()](const std::vector<NewCustomer>& rows) {
            DatabaseManager(file).importCustomers(rows);
        });
}

bool importProductsThroughDialog(DatabaseManager& db) {
    return importThroughDialog<ProductImportPreview>(
        "products", previewProductImportFile, productText,
        [file = db.db_name()](const std::vector<NewProduct>& rows) {
            DatabaseManager(file).importProducts(rows);
        });
}

} // namespace corvanta
