/*
 * Prints a stored document to a file, opens the result for inspection, and compares a line of text
 * found there with an expected position and size. Printing reads the store and writes to the
 * temporary folder the fixture owns, so a test adds its records first, then prints, then checks
 * placements.
 */
#include "PdfTestFixture.h"

#include "pdf/PDFGenerator.h"

namespace corvanta::testing {

PdfInspector PdfTest::print(std::int64_t document_id, const std::string& name) {
    PDFGenerator generator(store.db());
    const std::filesystem::path written = generator.generate_document_pdf(document_id, dir / name);
    EXPECT_EQ(written, dir / name);
    return PdfInspector(dir / name);
}

void PdfTest::expectPlaced(const PdfInspector& pdf, const Placement& where, int page) {
    // poppler prints its boxes rounded to a few thousandths of a point
    constexpr double tolerance = 0.02;
    SCOPED_TRACE(std::string("text \"") + where.text + "\"");
    std::vector<PdfTextLine> found;
    for (const PdfTextLine& line : pdf.find(where.text)) {
        if (line.page == page)
            found.push_back(line);
    }
    // Stops here unless exactly one line matches, so front() below never meets an empty list.
    ASSERT_EQ(found.size(), 1u) << "on page " << page;
    const PdfTextLine& line = found.front();
    const double x = where.edge == Edge::Left    ? line.left
                     : where.edge == Edge::Right ? line.right
                                                 : line.centre();
    EXPECT_NEAR(x, where.x, tolerance);
    EXPECT_NEAR(line.baseline, where.baseline, tolerance);
    EXPECT_NEAR(line.fontSize, where.fontSize, tolerance);
}

} // namespace corvanta::testing
