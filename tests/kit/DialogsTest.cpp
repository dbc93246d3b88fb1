/*
 * Drives the entry and status dialogs through their blocking ask calls, with no user present. Each
 * test first installs a scoped responder, whose callback gets the open dialog, inspects or fills
 * it, and ends it by a button or by closing. Layout and start state are checked inside the
 * callback, and results on what ask returns. The result is an optional, so a cancelled dialog can
 * be told from one saved with empty fields.
 */
#include "kit/EntryDialog.h"
#include "kit/Palette.h"
#include "kit/Placement.h"
#include "kit/StatusDialog.h"

#include <gtest/gtest.h>

#include <QApplication>

namespace corvanta {
namespace {

// The cases below rely on this order and on there being five fields: they address entries by index
// and list five expected texts.
const std::vector<std::string> customerFields = {"Name", "Phone", "Email", "Address", "Tax PIN"};

TEST(EntryDialogTest, OpensModalAt400By500WithOneEmptyEntryPerField) {
    // Set inside the callback and checked after ask returns, so the test also fails if the
    // responder never ran.
    bool sawModal = false;
    EntryDialog::ScopedResponder answer([&](EntryDialog& d) {
        sawModal = QApplication::activeModalWidget() == &d;
        EXPECT_EQ(d.windowTitle(), "Add Customer");
        EXPECT_EQ(d.size(), QSize(400, 500));
        // A failed ASSERT leaves only this lambda, not the whole test.
        ASSERT_EQ(d.entries().size(), customerFields.size());
        for (Entry* entry : d.entries()) {
            EXPECT_EQ(entry->width(), 350);
            EXPECT_TRUE(entry->text().isEmpty());
        }
        EXPECT_EQ(d.saveButton()->fillColor(), get_current_colors()["accent_green"]);
        EXPECT_EQ(d.cancelButton()->textColor(), get_current_colors()["text_muted"]);
        d.cancelButton()->click();
    });
    EntryDialog::ask(nullptr, "Add Customer", customerFields);
    EXPECT_TRUE(sawModal);
}

struct EntryCase {
    const char* name;
    std::function<void(EntryDialog&)> respond;
    std::optional<std::vector<std::string>> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EntryCase. Failure messages then show the case name instead of the raw bytes of the struct.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name;
}

class EntryDialogResultTest : public ::testing::TestWithParam<EntryCase> {};

TEST_P(EntryDialogResultTest, GivesTheTypedTextsOrNothing) {
    EntryDialog::ScopedResponder answer(GetParam().respond);
    EXPECT_EQ(EntryDialog::ask(nullptr, "Add Customer", customerFields), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryDialogResultTest,
    ::testing::Values(
        EntryCase{"SaveWithEmptyFieldsGivesEmptyTexts",
                  [](EntryDialog& d) { d.saveButton()->click(); }, std::vector<std::string>(5, "")},
        EntryCase{"SaveGivesTextsInFieldOrder",
                  [](EntryDialog& d) {
                      // Fills Name, Email and Tax PIN and leaves indexes 1 and 3 alone, so a
                      // result that skipped empty fields or shifted the texts would not match. The
                      // last text also checks that non-ASCII characters survive the trip through
                      // the widget.
                      d.entries()[0]->setText("Ada Lovelace");
                      d.entries()[2]->setText("ada@example.com");
                      d.entries()[4]->setText("Ü-42 ✅");
                      d.saveButton()->click();
                  },
                  std::vector<std::string>{"Ada Lovelace", "", "ada@example.com", "", "Ü-42 ✅"}},
        EntryCase{"CancelGivesNothing",
                  [](EntryDialog& d) {
                      // Text is typed before cancelling to show that it is dropped, not returned.
                      d.entries()[0]->setText("typed");
                      d.cancelButton()->click();
                  },
                  std::nullopt},
        EntryCase{"CloseButtonGivesNothing", [](EntryDialog& d) { d.close(); }, std::nullopt}),
    [](const auto& info) { return info.param.name; });

// Two values for three fields: the values are matched by position, and Price, which has none,
// starts empty and comes back as "".
TEST(EntryDialogTest, ExistingDataFillsTheEntriesItCovers) {
    EntryDialog::ScopedResponder answer([](EntryDialog& d) { d.saveButton()->click(); });
    auto result = EntryDialog::ask(nullptr, "Edit", {"Product Name", "Description", "Price"},
                                   {"Consulting", "Hourly Rate"});
    EXPECT_EQ(result, (std::vector<std::string>{"Consulting", "Hourly Rate", ""}));
}

TEST(StatusDialogTest, OpensFixedCentredAndModalStartingAtUnpaid) {
    StatusDialog::ScopedResponder answer([](StatusDialog& d) {
        EXPECT_EQ(QApplication::activeModalWidget(), &d);
        EXPECT_EQ(d.windowTitle(), "Change Payment Status");
        EXPECT_EQ(d.size(), QSize(350, 250));
        // Equal minimum and maximum sizes are what keep the user from resizing the window.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        QSize screen = screen_size();
        // On a 1920 by 1080 screen this expects (785, 415).
        EXPECT_EQ(d.pos(), QPoint((screen.width() - 350) / 2, (screen.height() - 250) / 2));
        // The order Paid, Partial, Unpaid is fixed here, and the result cases below pick buttons
        // by these indexes.
        ASSERT_EQ(d.radioButtons().size(), 3u);
        const char* labels[] = {"✅ Paid", "⏳ Partial", "❌ Unpaid"};
        const char* colors[] = {"accent_green", "accent_orange", "accent_red"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(d.radioButtons()[i]->text(), QString::fromUtf8(labels[i]));
            EXPECT_EQ(d.radioButtons()[i]->fillColor(), get_current_colors()[colors[i]]);
        }
        EXPECT_TRUE(d.radioButtons()[2]->isChecked());
        EXPECT_FALSE(d.radioButtons()[0]->isChecked());
        EXPECT_EQ(d.updateButton()->width(), 100);
        d.cancelButton()->click();
    });
    StatusDialog::ask(nullptr);
}

struct StatusCase {
    const char* name;
    std::function<void(StatusDialog&)> respond;
    std::optional<std::string> expected;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class StatusDialogResultTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusDialogResultTest, GivesTheChosenStatusOrNothing) {
    StatusDialog::ScopedResponder answer(GetParam().respond);
    EXPECT_EQ(StatusDialog::ask(nullptr), GetParam().expected);
}

// The returned status is the bare word, without the symbol shown on the button: "✅ Paid" gives
// "Paid". Updating without a pick gives the preselected "Unpaid".
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusDialogResultTest,
    ::testing::Values(StatusCase{"UpdateAtOnceGivesUnpaid",
                                 [](StatusDialog& d) { d.updateButton()->click(); }, "Unpaid"},
                      StatusCase{"PickPaid",
                                 [](StatusDialog& d) {
                                     d.radioButtons()[0]->click();
                                     d.updateButton()->click();
                                 },
                                 "Paid"},
                      StatusCase{"PickPartialThenPaidKeepsTheLast",
                                 [](StatusDialog& d) {
                                     d.radioButtons()[1]->click();
                                     d.radioButtons()[0]->click();
                                     // The buttons exclude each other, so picking Paid must clear
                                     // Partial.
                                     EXPECT_FALSE(d.radioButtons()[1]->isChecked());
                                     d.updateButton()->click();
                                 },
                                 "Paid"},
                      StatusCase{"CancelGivesNothing",
                                 [](StatusDialog& d) {
                                     // Paid is picked first to show that cancelling discards a
                                     // choice already made.
                                     d.radioButtons()[0]->click();
                                     d.cancelButton()->click();
                                 },
                                 std::nullopt},
                      StatusCase{"CloseButtonGivesNothing", [](StatusDialog& d) { d.close(); },
                                 std::nullopt}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace corvanta
