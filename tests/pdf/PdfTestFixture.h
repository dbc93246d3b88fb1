#pragma once

#include "DocumentStore.h"
#include "PdfInspector.h"

#include "support/FixedClock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace corvanta::testing {

// Page measures the tests check against, in points.
inline constexpr double kPageWidth = 595.28;
inline constexpr double kPageHeight = 841.89;
inline constexpr double kRightMargin = kPageWidth - 50;
// Without a logo: header_bottom = height - 90, y_start = header_bottom - 60, table_y 150 lower.
inline constexpr double kYStart = kPageHeight - 150;
inline constexpr double kTableY = kYStart - 150;

enum class Edge { Left, Right, Centre };

// Where one line of text must stand, and at which size.
struct Placement {
    const char* text;
    Edge edge;
    double x;
    double baseline;
    double fontSize;
};

// A store in a temporary folder, a fixed clock (2024-03-05 14:07) and a writer's output
// read back through poppler.
class PdfTest : public ::testing::Test {
protected:
    TempDir dir;
    FixedClock fixedClock;
    DocumentStore store{dir / "store.db"};

    std::int64_t customerWithEverything() {
        return store.addCustomer(
            {"Jane Doe", "0712 345678", "jane@example.com", "12 Moi Avenue", "P051234567X"});
    }

    std::int64_t invoice(std::vector<LineRecord> items, double discount = 0,
                         const std::string& type = "Invoice",
                         const std::string& status = "Unpaid") {
        return store.addDocument(customerWithEverything(),
                                 {std::move(items), 16, discount, type, status});
    }

    void setting(const std::string& key, const std::string& value) {
        store.db().save_setting(key, value);
    }

    // Writes the document and reads the file back.
    PdfInspector print(std::int64_t document_id, const std::string& name = "document.pdf");

    static void expectPlaced(const PdfInspector& pdf, const Placement& where, int page = 1);
};

} // namespace corvanta::testing
