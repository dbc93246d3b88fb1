#pragma once

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "support/CaptureStdout.h"
#include "support/FixedClock.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace corvanta::testing {

// The day the pages that sum up sales are tested on.
inline constexpr LocalDateTime figuresToday = {2024, 3, 5, 14, 7, 9};

// Every test gets a data directory and database of its own, the clock at figuresToday and
// scripted message boxes; the page is built inside a 1000 x 660 parent.
template <class Page> class FiguresPageTest : public ::testing::Test {
protected:
    FiguresPageTest() {
        CaptureStdout quiet;
        StoreContext::setUp(dir / "Corvanta");
        store = std::make_unique<DatabaseManager>();
        host.resize(1000, 660);
    }
    ~FiguresPageTest() override { set_appearance_mode("Light"); }

    Page& build() {
        CaptureStdout quiet;
        page = new Page(&host);
        page->resize(host.size());
        return *page;
    }

    std::int64_t addCustomer(const std::string& name) {
        store->add_customer(name, "0700", "", "Nairobi", std::nullopt);
        return store->cursor().lastrowid();
    }

    // A document of one line worth total, made on the given date; the clock goes back to
    // figuresToday afterwards.
    std::string addDatedDocument(std::optional<std::int64_t> customer, double total,
                                 const std::string& type, const std::string& status,
                                 LocalDateTime date) {
        clock.set(date);
        std::string number =
            store->create_document(customer, {{"Item", 1, total, total}}, 0, 0, type, status);
        clock.set(figuresToday);
        return number;
    }

    TempDir dir;
    FixedClock clock{figuresToday};
    ScriptedServices services;
    std::unique_ptr<DatabaseManager> store;
    QWidget host;
    QPointer<Page> page;
};

} // namespace corvanta::testing
