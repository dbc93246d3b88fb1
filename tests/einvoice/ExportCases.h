#pragma once

#include "EInvoiceFixture.h"

#include <ostream>
#include <string>
#include <vector>

namespace corvanta::testing {

// One document of the export table and the options it is exported with (the syntax is set
// by the test).
struct ExportCase {
    std::string name;
    DocumentSpec document;
    einvoice::ExportOptions options;
};

// One item; many; fractional quantities; a discount with and without tax; tax 0 (zero
// rated and exempt); tax 16; a long Unicode description; a customer without a tax number; a
// credit note; a paid invoice; a surcharge; an XRechnung.
const std::vector<ExportCase>& exportCases();
void PrintTo(const ExportCase& c, std::ostream* os);

std::string syntaxName(einvoice::Syntax syntax);

} // namespace corvanta::testing
