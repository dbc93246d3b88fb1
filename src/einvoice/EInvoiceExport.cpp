/*
 * Leads from a stored document to e-invoice XML, and on to a file if wanted. The overloads narrow
 * down to the one taking an EInvoiceSource, where the composer either yields an Invoice for one of
 * the two writers or leaves a list of problems. Such problems are returned, not thrown.
 */
#include "einvoice/EInvoiceExport.h"

#include "einvoice/CiiWriter.h"
#include "einvoice/InvoiceComposer.h"
#include "einvoice/UblWriter.h"

#include "common/TemporaryFile.h"
#include "database/DatabaseManager.h"

#include <span>

namespace corvanta::einvoice {

std::string EInvoiceResult::message() const {
    std::string text;
    for (const Problem& p : problems) {
        if (!text.empty())
            text += '\n';
        text += p.message;
    }
    return text;
}

EInvoiceResult makeEInvoice(const EInvoiceSource& source, const ExportOptions& options,
                            const PinReader& readPin) {
    InvoiceComposer composer(source, options, readPin);
    const std::optional<Invoice> invoice = composer.compose();
    if (!invoice)
        return {{}, composer.problems()};
    // The problem list stays empty here, which is what makes ok() true.
    return {options.syntax == Syntax::Cii ? CiiWriter::write(*invoice) : UblWriter::write(*invoice),
            {}};
}

EInvoiceResult makeEInvoice(DatabaseManager& store, std::int64_t document_id,
                            const ExportOptions& options) {
    const EInvoiceSource source = store.get_einvoice_source(document_id);
    return makeEInvoice(source, options, [&store](const std::string& token) {
        return store.decrypt_data(token).value_or("");
    });
}

EInvoiceResult facturXInvoice(DatabaseManager& store, std::int64_t document_id,
                              ExportOptions options) {
    // The options were taken by value, so this does not change the caller's copy.
    options.syntax = Syntax::Cii;
    return makeEInvoice(store, document_id, options);
}

EInvoiceResult exportEInvoice(DatabaseManager& store, std::int64_t document_id,
                              const ExportOptions& options, const std::filesystem::path& path) {
    EInvoiceResult result = makeEInvoice(store, document_id, options);
    // Returning before the temporary file is created leaves the target path untouched when there
    // are problems.
    if (!result.ok())
        return result;
    TemporaryFile file(path);
    file.write({reinterpret_cast<const std::uint8_t*>(result.xml.data()), result.xml.size()});
    file.commit();
    return result;
}

} // namespace corvanta::einvoice
