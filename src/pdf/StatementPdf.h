#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace corvanta {

class DatabaseManager;
struct BrandingImages;
struct CustomerStatement;
class PdfCanvas;
struct PrintingSettings;

// A customer's statement as a branded A4 PDF: the business's header as on its documents,
// the customer, every invoice and payment of the period with the running balance, and at
// the foot what is owed and how much of it is overdue. A long statement continues on
// further pages with the table's heading repeated.
class StatementPdf {
public:
    explicit StatementPdf(DatabaseManager& db);

    // Writes the statement of the customer for `from` to `to` (YYYY-MM-DD, both included) to
    // outputPath, replacing any file there only once the new one is complete. Throws
    // std::invalid_argument for an unknown customer or period, std::runtime_error when the
    // file cannot be written (no file is left behind then).
    std::filesystem::path write(std::int64_t customerId, const std::string& from,
                                const std::string& to, const std::filesystem::path& outputPath);

private:
    void draw(PdfCanvas& canvas, const CustomerStatement& statement,
              const PrintingSettings& settings, const BrandingImages& images) const;

    DatabaseManager& db_;
};

} // namespace corvanta
