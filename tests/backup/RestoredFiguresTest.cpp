#include "backup/BackupManager.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"

#include "support/CaptureStdout.h"
#include "support/ScriptedServices.h"
#include "support/ShownFigures.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corvanta {
namespace {

namespace fs = std::filesystem;

// Every figure the pages show, the monthly sales of the last two years among them.
std::vector<std::string> shownFigures(DatabaseManager& db) {
    return testing::shownFigures(db, 24).lines;
}

// A restore puts the archived database back in place of one that moved on since: the figures
// it shows are those of the day it was backed up, and the check finds them agreeing with its
// documents, payments and credit notes.
TEST(RestoredFigures, AreThoseBackedUpAndAgreeWithTheDocuments) {
    testing::TempDir root;
    const fs::path appDir = root / "Corvanta";
    testing::CaptureStdout quiet;
    StoreContext::setUp(appDir);
    const std::vector<LineRecord> lines = {{"Chair", 2, 50, 100}, {"Lamp", 1, 30, 30}};
    std::vector<std::string> backedUp;
    {
        DatabaseManager db;
        db.add_customer("Asha", "555-0100", "", "", std::nullopt);
        const auto customer = db.get_all_customers().at(0).id;
        db.create_document(customer, lines, 16, 0, "Invoice", "Paid");
        db.create_document(customer, lines, 16, 5, "Invoice", "Unpaid");
        const auto unpaid = db.get_latest_documents(1).at(0).id;
        db.recordPayment(unpaid, {40, "2024-03-01", "Cash", ""});
        db.create_credit_note(unpaid, {{"Lamp", 1, 30, 30}}, "Returned");
        backedUp = shownFigures(db);
        db.close();
    }
    testing::ScriptedServices services;
    const fs::path archive = root / "backup.zip";
    services.fileAnswers.push_back(archive);
    ASSERT_TRUE(BackupManager(appDir).create_backup());
    {
        DatabaseManager db;
        db.create_document(std::nullopt, lines, 0, 0, "Invoice", "Unpaid");
        db.update_invoice_status(db.get_latest_documents(1).at(0).id, "Paid");
        ASSERT_NE(shownFigures(db), backedUp);
        db.close();
    }

    services.yesNoAnswers.push_back(true);
    services.fileAnswers.push_back(archive);
    EXPECT_THROW(BackupManager(appDir).restore_backup(), testing::ProcessExit)
        << "a restore ends by starting the program again";

    DatabaseManager restored;
    EXPECT_EQ(shownFigures(restored), backedUp);
    EXPECT_THAT(restored.check_figures(), ::testing::IsEmpty());
}

} // namespace
} // namespace corvanta
