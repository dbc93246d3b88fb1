/*
 * Exercises the Settings page: company details, payment term, branding images, theme, reset,
 * backup and restore, and the check of the change records. A test builds the page on a store, acts
 * through its widgets or public methods, and compares what the page shows, what the store holds
 * and which message boxes came up. Failures are provoked with SQL triggers and views, a closed
 * store or unusable files, so that the page's own error handling runs. Answers to dialogs must be
 * queued before the action that asks, and an action that ends the program arrives in the test as a
 * ProcessExit exception.
 */
#include "PageTestFixture.h"

#include "app/Startup.h"
#include "common/PathText.h"
#include "kit/Appearance.h"
#include "kit/Entry.h"
#include "kit/OptionMenu.h"
#include "kit/PageHost.h"
#include "kit/Placement.h"
#include "kit/TextVariable.h"
#include "pdf/PDFGenerator.h"
#include "pdf/PdfInspector.h"
#include "pdf/PreparedImageStore.h"
#include "pdf/RasterImage.h"
#include "support/FileContents.h"
#ifndef _WIN32
#include "support/FileSizeLimit.h"
#endif
#include "views/SettingsView.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <map>

namespace corvanta::testing {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;
#ifndef _WIN32
using testing::FileSizeLimit;
#endif

const std::vector<std::string> companyLabels = {"Company Name", "Address", "Phone", "Email",
                                                "Currency Symbol"};
// In the order of companyLabels. The failing-save test stores "old 0" to "old 4" under these keys,
// so a value that was overwritten or swapped shows.
const std::vector<std::string> companyKeys = {"company_name", "company_address", "company_phone",
                                              "company_email", "currency"};

// Runs a real event loop for the given time, because a delayed rebuild fires only while events are
// handled; a plain sleep would hold it back.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Stands in for the main window: a content area holding one Settings page, rebuilt on
// request the way the main window rebuilds the page on show.
class Host : public QWidget, public PageHost {
public:
    // The area is sized by hand, as no layout does it, and must exist before build() makes it the
    // page's parent.
    Host()
        : area(new QWidget(this)) {
        resize(1000, 600);
        area->resize(size());
        build();
    }

    // There is one page here, so any name leads to the same rebuild.
    void show_page(const std::string&) override { refresh_current_page(); }
    // Clears the old page away before building the next one. The count is raised here and not in
    // build(), so the page made by the constructor leaves it at 0.
    void refresh_current_page() override {
        destroy_children(area);
        build();
        ++rebuilds;
    }

    QWidget* area;
    // Becomes null by itself when the page is destroyed, and is set again by build().
    QPointer<SettingsView> page;
    int rebuilds = 0;

private:
    void build() {
        // Keeps what the page prints while it is built out of the output a test is capturing.
        CaptureStdout quiet;
        page = new SettingsView(area);
    }
};

class SettingsViewTest : public PageTest {
protected:
    // The appearance mode outlives a test's page, so a test that chose Dark would hand it on to
    // the next one.
    ~SettingsViewTest() override { set_appearance_mode("Light"); }

    static std::string entryText(SettingsView& page, const std::string& label) {
        return page.entries().at(label)->get();
    }
    static std::string statusText(SettingsView& page, const std::string& item) {
        return page.branding_widgets().at(item).label->text().toStdString();
    }
    // A key that was never stored reads as "(none)" and one stored empty as "", so the tests can
    // tell the two apart.
    std::string setting(const std::string& key) {
        return store().get_setting(key).value_or("(none)");
    }

    // A small picture the file dialog "chooses".
    fs::path picture(const std::string& name, Qt::GlobalColor colour = Qt::red) {
        fs::create_directories(dir / "pictures");
        const fs::path file = dir / "pictures" / name;
        QImage image(8, 4, QImage::Format_RGB32);
        // One plain colour, so pictures of different colours differ in their bytes and a test can
        // tell which one was copied.
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "PNG"));
        return file;
    }

    // Queues the file first, because upload_branding asks for it while it runs.
    void upload(SettingsView& page, const std::string& item, const fs::path& file) {
        services.fileAnswers.push_back(file);
        page.upload_branding(item);
    }

    // Only gives the path. The folder appears with an upload that succeeds, and tests check that a
    // cancelled or refused one does not create it.
    fs::path assets() { return store().backup_dir() / "assets"; }
};

TEST_F(SettingsViewTest, NewDatabaseShowsSeededNameEmptyFieldsKesAndLight) {
    {
        // The inner scope ends this capture before the next one starts, so out holds only what the
        // page prints.
        CaptureStdout quiet;
        initialize_database();
    }
    CaptureStdout out;
    auto page = build<SettingsView>();
    EXPECT_EQ(entryText(*page, "Company Name"), "My Business Inc");
    for (const char* label : {"Address", "Phone", "Email"})
        EXPECT_EQ(entryText(*page, label), "") << label;
    EXPECT_EQ(entryText(*page, "Currency Symbol"), "KES");
    for (const char* item : {"Company Logo", "Official Stamp", "Signature"})
        EXPECT_EQ(statusText(*page, item), "No file uploaded") << item;
    EXPECT_EQ(page->theme_var()->get(), "Light");
    EXPECT_EQ(page->theme_menu()->text(), "Light");
    // Showing the stored theme switches nothing.
    EXPECT_EQ(out.text().find("🎨"), std::string::npos);
    // Showing Light as the default must not store it.
    EXPECT_EQ(setting("app_theme"), "(none)");
    EXPECT_TRUE(shown().empty());
}

TEST_F(SettingsViewTest, ShowsStoredValuesAndTheFileNamesOfStoredPathsEvenWhenGone) {
    store().save_setting("company_phone", "0700 000");
    store().save_setting("currency", "$");
    // The folder "gone" is never made: the name shown comes from the stored text and not from the
    // disk.
    store().save_setting("logo_path", (dir / "gone" / "company_logo_a.png").string());
    store().save_setting("stamp_path", "");
    store().set_theme("Dark");
    auto page = build<SettingsView>();
    EXPECT_EQ(entryText(*page, "Phone"), "0700 000");
    EXPECT_EQ(entryText(*page, "Currency Symbol"), "$");
    EXPECT_EQ(statusText(*page, "Company Logo"), "company_logo_a.png");
    EXPECT_EQ(statusText(*page, "Official Stamp"), "No file uploaded");
    EXPECT_EQ(page->theme_var()->get(), "Dark");
    // The stored Dark reaches the menu, but building the page does not switch the mode.
    EXPECT_EQ(get_appearance_mode(), "Light");
}

TEST_F(SettingsViewTest, FailingLoadPrintsItsLineAndKeepsWhatWasFilled) {
    // Settings whose second value cannot be read: the engine fails on that row only.
    store().cursor().execute("DROP TABLE settings");
    // The smallest 64-bit integer has no positive counterpart, so SQLite's abs() fails with
    // "integer overflow" when the second row is read, after the first has already arrived.
    store().cursor().execute(
        "CREATE VIEW settings AS SELECT 'company_name' AS key, 'Acme' AS "
        "value UNION ALL SELECT 'company_address', abs(-9223372036854775807 - 1)");
    CaptureStdout out;
    SettingsView page(nullptr);
    EXPECT_NE(out.text().find("Error loading settings: integer overflow\n"), std::string::npos)
        << out.text();
    EXPECT_EQ(entryText(page, "Company Name"), "Acme");
    // Not even the default KES is there, because loading ended at the failing row before the
    // currency was filled in.
    EXPECT_EQ(entryText(page, "Currency Symbol"), "");
    EXPECT_TRUE(shown().empty());
}

TEST_F(SettingsViewTest, SavingStoresTheFieldsAsTypedAndKes) {
    auto page = build<SettingsView>();
    page->entries().at("Company Name")->set(" Acme Ltd ");
    page->entries().at("Email")->set("info@acme.example");
    page->save_settings();
    EXPECT_EQ(shown(), (std::vector<std::string>{"info|Success|Settings saved!"}));
    EXPECT_EQ(setting("company_name"), " Acme Ltd ");
    EXPECT_EQ(setting("company_address"), "");
    EXPECT_EQ(setting("company_email"), "info@acme.example");
    // The field was not touched: the KES shown by default is saved like a typed value.
    EXPECT_EQ(setting("currency"), "KES");
}

// On by default; saved with the company's details, and shown as stored on the next visit.
TEST_F(SettingsViewTest, TheEInvoiceBoxStartsTickedAndIsSavedWithTheDetails) {
    auto page = build<SettingsView>();
    auto* attach = page->findChild<QCheckBox*>("attach_einvoice");
    ASSERT_NE(attach, nullptr);
    EXPECT_EQ(attach->text(), "Attach e-invoice data to PDFs");
    EXPECT_TRUE(attach->isChecked());
    attach->setChecked(false);
    page->save_settings();
    EXPECT_FALSE(store().attaches_einvoice_to_pdfs());
    // A second page has to read the box's state from the store, so this also covers loading.
    EXPECT_FALSE(build<SettingsView>()->findChild<QCheckBox*>("attach_einvoice")->isChecked());
}

TEST_F(SettingsViewTest, EmptyCurrencyIsStoredEmptyAndShownAsKesOnTheNextVisit) {
    auto page = build<SettingsView>();
    page->entries().at("Currency Symbol")->set("");
    page->save_settings();
    EXPECT_EQ(setting("currency"), "");
    // An empty stored value is shown as KES, just like a missing one.
    EXPECT_EQ(entryText(*build<SettingsView>(), "Currency Symbol"), "KES");
}

TEST_F(SettingsViewTest, FailingSaveLeavesAllFiveKeysAsTheyWere) {
    for (std::size_t i = 0; i < companyKeys.size(); ++i)
        store().save_setting(companyKeys[i], "old " + std::to_string(i));
    // Refuses only the e-mail, so any of the other four keys written before it must be taken back.
    // A BEFORE INSERT trigger also fires for an insert that ends in replacing an existing key, so
    // it is reached although all five are stored.
    store().cursor().execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON settings "
        "WHEN NEW.key = 'company_email' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    auto page = build<SettingsView>();
    for (const std::string& label : companyLabels)
        page->entries().at(label)->set("new");
    page->save_settings();
    EXPECT_EQ(shown(), (std::vector<std::string>{"error|Error|Failed to save: refused"}));
    for (std::size_t i = 0; i < companyKeys.size(); ++i)
        EXPECT_EQ(setting(companyKeys[i]), "old " + std::to_string(i)) << companyKeys[i];
    // Nothing is left locked: another connection can write.
    EXPECT_NO_THROW(store().save_setting("currency", "$"));
}

TEST_F(SettingsViewTest, PaymentTermIsThirtyDaysUntilSetAndTakesWholeDaysOnly) {
    auto page = build<SettingsView>();
    EXPECT_EQ(entryText(*page, "Payment Term (days)"), "30");
    // Spaces around the number are dropped, and the words "Due on receipt" are stored as 0, the
    // same as a typed 0.
    for (const auto& [typed, stored] : std::vector<std::pair<std::string, std::string>>{
             {" 14 ", "14"}, {"Due on receipt", "0"}, {"0", "0"}}) {
        page->entries().at("Payment Term (days)")->set(typed);
        page->save_settings();
        EXPECT_EQ(setting("payment_term_days"), stored) << typed;
    }
    EXPECT_EQ(store().paymentTermDays(), 0);
    // One value for each way to be refused: below 0, not a number, one past the limit of 3650, a
    // fraction and nothing at all. The stored term stays at the 0 saved last.
    for (const char* typed : {"-1", "ten", "3651", "1.5", ""}) {
        // Changed in the same save to show that a bad term stops the whole save and not only its
        // own field.
        page->entries().at("Company Name")->set("Not saved");
        page->entries().at("Payment Term (days)")->set(typed);
        page->save_settings();
        EXPECT_EQ(setting("payment_term_days"), "0") << typed;
        EXPECT_NE(setting("company_name"), "Not saved") << typed;
    }
    // Looks at the last box only, since each save above has left one.
    EXPECT_EQ(shown().back(), "error|Error|Payment term must be a whole number of days from 0 "
                              "to 3650 (0 or \"Due on receipt\" for payment on receipt)");
}

// One branding item, its settings key and the start of its stored copy's name.
struct Branding {
    const char* item;
    const char* key;
    const char* prefix;
};

// GoogleTest finds this through the argument's namespace and then names the item in its messages
// in place of the struct's bytes. It has to stay in the namespace of Branding.
void PrintTo(const Branding& b, std::ostream* os) {
    *os << b.item;
}

class BrandingTest : public SettingsViewTest, public ::testing::WithParamInterface<Branding> {};

TEST_P(BrandingTest, UploadCopiesIntoTheDataFolderAndStoresTheFullPath) {
    const Branding& b = GetParam();
    auto page = build<SettingsView>();
    const fs::path chosen = picture("logo.png");
    upload(*page, b.item, chosen);

    // The copy's name is the prefix followed by the chosen name, as in "company_logo_" +
    // "logo.png". The prefix keeps the same picture apart when it is used for two items.
    const fs::path copy = assets() / (std::string(b.prefix) + "logo.png");
    ASSERT_TRUE(fs::exists(copy));
    // The copy matches byte for byte, so the picture is not encoded again on its way into the
    // folder.
    EXPECT_EQ(readFile(copy), readFile(chosen));
    EXPECT_EQ(setting(b.key), fs::absolute(copy).string());
    EXPECT_EQ(statusText(*page, b.item), std::string(b.prefix) + "logo.png");
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"info|Success|" + std::string(b.item) + " uploaded!"}));
    ASSERT_EQ(services.dialogs.size(), 1u);
    const FileDialogOptions& asked = services.dialogs[0].options;
    EXPECT_EQ(services.dialogs[0].kind, "open");
    EXPECT_EQ(asked.title, "Select Image");
    ASSERT_EQ(asked.fileTypes.size(), 1u);
    EXPECT_EQ(asked.fileTypes[0].description, "Image Files");
    EXPECT_EQ(asked.fileTypes[0].pattern, "*.png *.jpg *.jpeg");
}

TEST_P(BrandingTest, RemoveEmptiesTheKeyAndKeepsTheCopy) {
    const Branding& b = GetParam();
    auto page = build<SettingsView>();
    upload(*page, b.item, picture("mark.png"));
    // Drops the upload's box, so that the comparison below sees only the one for the removal.
    services.messages.clear();
    page->remove_branding(b.item);
    // The key is kept with an empty value; a deleted key would read as "(none)".
    EXPECT_EQ(setting(b.key), "");
    EXPECT_EQ(statusText(*page, b.item), "No file uploaded");
    EXPECT_EQ(shown(),
              (std::vector<std::string>{"info|Success|" + std::string(b.item) + " removed!"}));
    EXPECT_TRUE(fs::exists(assets() / (std::string(b.prefix) + "mark.png")));
}

// The tests are named after the key because item names such as "Company Logo" hold a space, which
// a test name must not.
INSTANTIATE_TEST_SUITE_P(
    Items, BrandingTest,
    ::testing::Values(Branding{"Company Logo", "logo_path", "company_logo_"},
                      Branding{"Official Stamp", "stamp_path", "official_stamp_"},
                      Branding{"Signature", "signature_path", "signature_"}),
    [](const ::testing::TestParamInfo<Branding>& info) { return std::string(info.param.key); });

TEST_F(SettingsViewTest, CopiesGoWhereBackupsLookNotBesideADevelopmentDatabase) {
    {
        CaptureStdout quiet;
        // The two folders differ here, so a copy that lands in the wrong one is noticed. The copy
        // must go below the second, where backup_dir() points.
        StoreContext::setUp(dir / "Corvanta", dir / "Installed");
    }
    auto page = build<SettingsView>();
    upload(*page, "Official Stamp", picture("stamp.png"));
    const fs::path copy = dir / "Installed" / "assets" / "official_stamp_stamp.png";
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(dir / "Corvanta" / "assets"));
    EXPECT_EQ(setting("stamp_path"), copy.string());
}

TEST_F(SettingsViewTest, UploadingTheSameNameReplacesTheCopyAnotherNameKeepsIt) {
    auto page = build<SettingsView>();
    upload(*page, "Company Logo", picture("logo.png", Qt::red));
    fs::create_directories(dir / "other");
    const fs::path second = dir / "other" / "logo.png";
    // The picture is made under another name and copied here, because picture() writes into a
    // single folder and would overwrite the red logo.png.
    fs::copy_file(picture("blue.png", Qt::blue), second);
    upload(*page, "Company Logo", second);
    // Both files are called logo.png and so share one target, which must now hold the blue
    // picture.
    EXPECT_EQ(readFile(assets() / "company_logo_logo.png"), readFile(second));

    upload(*page, "Company Logo", picture("new.png"));
    // A different file name gets a target of its own, so the earlier copy stays while the setting
    // moves on to the new one.
    EXPECT_TRUE(fs::exists(assets() / "company_logo_logo.png"));
    EXPECT_EQ(setting("logo_path"), fs::absolute(assets() / "company_logo_new.png").string());
}

TEST_F(SettingsViewTest, CancelledOrFailedUploadChangesNothing) {
    store().save_setting("logo_path", "/earlier/company_logo_x.png");
    auto page = build<SettingsView>();
    page->upload_branding("Company Logo"); // the dialog answers "cancelled"
    EXPECT_TRUE(shown().empty());
    // A cancelled choice must not even create the folder.
    EXPECT_FALSE(fs::exists(assets()));

    upload(*page, "Company Logo", dir / "missing.png");
    ASSERT_EQ(shown().size(), 1u);
    // rfind with position 0 matches only at the very start, so this tests the beginning of the
    // text; the reason after it is left open.
    EXPECT_EQ(shown()[0].rfind("error|Error|Upload failed: ", 0), 0u) << shown()[0];
    EXPECT_EQ(setting("logo_path"), "/earlier/company_logo_x.png");
    EXPECT_EQ(statusText(*page, "Company Logo"), "company_logo_x.png");
}

TEST_F(SettingsViewTest, AnUploadedPictureIsPreparedForPrintBesideItsCopy) {
    auto page = build<SettingsView>();
    const fs::path chosen = picture("logo.png", Qt::blue);

    upload(*page, "Company Logo", chosen);

    // The prepared image is looked up by the picture's bytes and not by its name, so the chosen
    // file's content finds it as well as the copy's would.
    const std::vector<std::uint8_t> content = RasterImage::readFile(chosen);
    const PreparedImageStore kept(assets());
    EXPECT_TRUE(fs::exists(kept.pathFor(content))) << "in the assets, backed up with the copy";
    EXPECT_TRUE(kept.find(content));
}

TEST_F(SettingsViewTest, APictureThatCannotBeDrawnIsRefusedAtUpload) {
    auto page = build<SettingsView>();
    fs::create_directories(dir / "pictures");
    // The name ends in .png but the content is text, so the refusal has to come from reading the
    // file and not from its extension.
    const fs::path text = dir / "pictures" / "logo.png";
    writeFile(text, "not a picture");

    upload(*page, "Company Logo", text);

    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0], "error|Error|Upload failed: Not a PNG or JPEG image: " + utf8Text(text));
    EXPECT_EQ(setting("logo_path"), "(none)");
    // The picture is checked before anything is written, so there is neither a folder nor a
    // setting.
    EXPECT_FALSE(fs::exists(assets()));
}

#ifndef _WIN32
TEST_F(SettingsViewTest, UploadFailingMidwayLeavesTheEarlierCopyOfThatNameWhole) {
    auto page = build<SettingsView>();
    const fs::path first = picture("logo.png");
    upload(*page, "Company Logo", first);
    fs::create_directories(dir / "big");
    const fs::path big = dir / "big" / "logo.png";
    // A picture with a long tail after its end: it is drawn, but copying it passes the limit.
    writeFile(big, readFile(picture("red.png", Qt::red)) + std::string(256 * 1024, 'x'));
    services.messages.clear();
    {
        // The tail alone is 256 KiB against a limit of 64 KiB, so the write breaks off partway.
        // The scope lifts the limit again before the checks.
        FileSizeLimit limit(64 * 1024);
        upload(*page, "Company Logo", big);
    }
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rfind("error|Error|Upload failed: ", 0), 0u) << shown()[0];
    // Both pictures share this target, so the earlier copy survives only if the new one is not
    // written straight over it.
    EXPECT_EQ(readFile(assets() / "company_logo_logo.png"), readFile(first));
    // Only the finished copy and prepared images may be there; a half-written file under any other
    // name fails the test.
    for (const auto& entry : fs::directory_iterator(assets())) {
        const std::string name = utf8Text(entry.path().filename());
        EXPECT_TRUE(name == "company_logo_logo.png" || name.ends_with(".pdfimage"))
            << name << " left behind";
    }
}
#endif

// The disk fills while the setting is saved: the image the user was told failed is not the
// one printed, the setting still names the earlier one, and no copy is left behind.
TEST_F(SettingsViewTest, AnUploadWhoseSettingCannotBeSavedChangesNothing) {
    auto page = build<SettingsView>();
    const fs::path first = picture("logo.png", Qt::red);
    upload(*page, "Company Logo", first);
    const std::string earlierSetting = setting("logo_path");
    // Together with the trigger on INSERT below, this refuses the setting whichever way it is
    // written.
    store().cursor().execute("CREATE TRIGGER full BEFORE UPDATE ON settings BEGIN "
                             "SELECT RAISE(ABORT, 'database or disk is full'); END");
    store().cursor().execute("CREATE TRIGGER fuller BEFORE INSERT ON settings BEGIN "
                             "SELECT RAISE(ABORT, 'database or disk is full'); END");
    // Committed before the page acts, so that rolling back a failed save cannot remove the
    // triggers between the two rounds.
    store().conn().commit();
    fs::create_directories(dir / "other");
    const fs::path sameName = dir / "other" / "logo.png";
    fs::copy_file(picture("blue.png", Qt::blue), sameName);
    // Maps each file name to its content, so a single comparison notices a changed, an added and a
    // missing file.
    const auto assetsNow = [&] {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(assets()))
            files[entry.path().filename().string()] = readFile(entry.path());
        return files;
    };
    const std::map<std::string, std::string> before = assetsNow();
    ASSERT_EQ(before.at("company_logo_logo.png"), readFile(first));

    // The first picture would replace the earlier copy and the second would add a file beside it;
    // both have to be undone. Each is made outside the assets folder, so making them does not
    // disturb the comparison.
    for (const fs::path& chosen : {sameName, picture("new.png", Qt::green)}) {
        SCOPED_TRACE(chosen.filename().string());
        services.messages.clear();
        upload(*page, "Company Logo", chosen);

        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0], "error|Error|Upload failed: database or disk is full");
        EXPECT_EQ(setting("logo_path"), earlierSetting);
        EXPECT_EQ(assetsNow(), before) << "the earlier image whole, and nothing beside it";
        EXPECT_EQ(statusText(*page, "Company Logo"), "company_logo_logo.png");
    }
}

#ifndef _WIN32
TEST_F(SettingsViewTest, AnUploadThroughALinkedAssetsFolderIsRefused) {
    auto page = build<SettingsView>();
    fs::create_directories(dir / "outside");
    fs::create_directories(store().backup_dir());
    // With the assets folder being a link, a copy written into it would land in "outside", away
    // from the data folder.
    fs::create_directory_symlink(dir / "outside", assets());

    upload(*page, "Company Logo", picture("logo.png"));

    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rfind("error|Error|Upload failed: ", 0), 0u) << shown()[0];
    // The box has to name the folder, so that the user can find the link.
    EXPECT_NE(shown()[0].find(assets().string()), std::string::npos) << shown()[0];
    EXPECT_TRUE(fs::is_empty(dir / "outside"));
    EXPECT_EQ(setting("logo_path"), "(none)");
}
#endif

TEST_F(SettingsViewTest, RemovedLogoIsNoLongerPrinted) {
    store().add_customer("Ada", "0700", "", "", std::nullopt);
    // lastrowid is read straight after the customer was added and so gives that customer's id;
    // another insert in between would change it.
    store().create_document(store().cursor().lastrowid(), {{"Item", 1, 10, 10}}, 0, 0);
    const std::int64_t document = store().get_all_invoices().at(0).id;
    auto page = build<SettingsView>();
    upload(*page, "Company Logo", picture("logo.png"));
    // Prints the document and counts the images placed in the PDF. Only a logo is uploaded, so the
    // count is 1 with it and 0 without.
    const auto print = [&](const std::string& name) {
        PDFGenerator(store()).generate_document_pdf(document, dir / name);
        return PdfInspector(dir / name).imagePlacements().size();
    };
    EXPECT_EQ(print("with.pdf"), 1u);
    page->remove_branding("Company Logo");
    // Removing keeps the copy in the folder, so the count drops only because printing goes by the
    // setting.
    EXPECT_EQ(print("without.pdf"), 0u);
}

TEST_F(SettingsViewTest, ChoosingDarkSwitchesStoresRecoloursAndRebuildsAfter100Ms) {
    Host host;
    // Taken before the change, since host.page points to another page once the rebuild has run. It
    // must not be dereferenced after that.
    SettingsView* first = host.page;
    CaptureStdout out;
    first->theme_menu()->pick("Dark");

    EXPECT_EQ(get_appearance_mode(), "Dark");
    EXPECT_EQ(setting("app_theme"), "Dark");
    EXPECT_NE(out.text().find("🎨 Theme changed to: Dark\n"), std::string::npos);
    EXPECT_EQ(first->fillColor(), DARK_COLORS["bg_primary"]);
    EXPECT_EQ(first->entries().at("Phone")->backgroundColor(), DARK_COLORS["input_bg"]);
    // Recolouring the open page gives the label the primary text colour; the rebuild further down
    // brings back its muted one.
    EXPECT_EQ(first->branding_widgets().at("Signature").label->textColor(),
              DARK_COLORS["text-primary"]);
    // A rebuild inside pick() would destroy the menu that is still handling the choice, so none
    // may have happened yet.
    EXPECT_EQ(host.rebuilds, 0);
    EXPECT_TRUE(shown().empty());

    // Leaves 50 ms beyond the 100 ms the page waits.
    runEventsFor(150);
    EXPECT_EQ(host.rebuilds, 1);
    ASSERT_FALSE(host.page.isNull());
    SettingsView& rebuilt = *host.page;
    EXPECT_NE(&rebuilt, first);
    EXPECT_EQ(rebuilt.theme_var()->get(), "Dark");
    EXPECT_EQ(rebuilt.entries().at("Phone")->backgroundColor(), DARK_COLORS["input_bg"]);
    // The rebuilt page has each widget's own colour again, not the walk's.
    EXPECT_EQ(rebuilt.branding_widgets().at("Signature").label->textColor(),
              DARK_COLORS["text_muted"]);
}

TEST_F(SettingsViewTest, ThemeChangeWithoutAWindowOnlySwitches) {
    auto page = build<SettingsView>();
    CaptureStdout out;
    page->change_theme("Dark");
    page->change_theme("Light");
    // Long enough for the rebuild of either change to come due while there is no PageHost to ask
    // for it.
    runEventsFor(150);
    EXPECT_EQ(get_appearance_mode(), "Light");
    EXPECT_EQ(setting("app_theme"), "Light");
    EXPECT_EQ(out.lines(),
              (std::vector<std::string>{"🎨 Theme changed to: Dark", "🎨 Theme changed to: Light"}));
}

TEST_F(SettingsViewTest, ThemeMenuShowsDarkWhenTheStoredThemeCannotBeRead) {
    store().cursor().execute("DROP TABLE settings");
    // The view's only row is the theme, and its value fails with an integer overflow when it is
    // read.
    store().cursor().execute("CREATE VIEW settings AS SELECT 'app_theme' AS key, "
                             "abs(-9223372036854775807 - 1) AS value");
    CaptureStdout out;
    SettingsView page(nullptr);
    // The menu falls back to Dark although the mode in use stays Light, so a failed read changes
    // only what the menu shows.
    EXPECT_EQ(page.theme_var()->get(), "Dark");
    EXPECT_EQ(out.text().find("🎨"), std::string::npos);
    EXPECT_EQ(get_appearance_mode(), "Light");
}

// One action of the page, run on a page whose store can no longer be reached, and the
// lead of the box it shows.
struct FailingAction {
    const char* name;
    // A plain function pointer is enough, because the lambdas in the list below capture nothing.
    void (*run)(SettingsView&);
    const char* lead;
};

void PrintTo(const FailingAction& a, std::ostream* os) {
    *os << a.name;
}

class FailingActionTest : public SettingsViewTest,
                          public ::testing::WithParamInterface<FailingAction> {};

TEST_P(FailingActionTest, ShowsItsErrorBoxAndLeavesThePageInPlace) {
    const FailingAction& action = GetParam();
    auto page = build<SettingsView>();
    // Needed by the upload case only; the other actions do not ask for a file.
    services.fileAnswers.push_back(picture("logo.png"));
    // Closed after the page was built, so loading works and the failure belongs to the action
    // alone.
    page->store().close();
    CaptureStdout out;
    action.run(*page);
    EXPECT_EQ(shown(), (std::vector<std::string>{std::string("error|Error|") + action.lead +
                                                 "Cannot operate on a closed database."}));
    // For the theme case this means that storing comes before switching: a choice that cannot be
    // stored is not announced.
    EXPECT_EQ(out.text().find("🎨"), std::string::npos);
    EXPECT_EQ(statusText(*page, "Company Logo"), "No file uploaded");
    EXPECT_EQ(page->theme_var()->get(), "Light");
}

INSTANTIATE_TEST_SUITE_P(
    Store, FailingActionTest,
    ::testing::Values(
        FailingAction{"save", [](SettingsView& p) { p.save_settings(); }, "Failed to save: "},
        FailingAction{"theme", [](SettingsView& p) { p.change_theme("Dark"); },
                      "Failed to change theme:\n"},
        FailingAction{"upload", [](SettingsView& p) { p.upload_branding("Company Logo"); },
                      "Upload failed: "},
        FailingAction{"remove", [](SettingsView& p) { p.remove_branding("Company Logo"); },
                      "Remove failed: "}),
    [](const ::testing::TestParamInfo<FailingAction>& info) {
        return std::string(info.param.name);
    });

// The backup folder lies below a plain file, so no BackupManager can be made for it.
TEST_F(SettingsViewTest, BackupAndRestoreShowTheirBoxWhenTheFolderCannotBeMade) {
    writeFile(dir / "plain", "not a folder");
    {
        CaptureStdout quiet;
        StoreContext::setUp(dir / "Corvanta", dir / "plain" / "Installed");
    }
    auto page = build<SettingsView>();
    page->create_backup();
    page->restore_backup();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].rfind("error|Error|Backup failed: ", 0), 0u) << shown()[0];
    EXPECT_EQ(shown()[1].rfind("error|Error|Restore failed: ", 0), 0u) << shown()[1];
    // Both actions fail before asking for a file, so the user is not made to choose one in vain.
    EXPECT_TRUE(services.dialogs.empty());
}

// Starts each test with one customer, one product, one document with one line item, and a company
// name, so that what a reset deletes and what it keeps can both be seen.
class ResetTest : public SettingsViewTest {
protected:
    ResetTest() {
        store().add_customer("Ada", "0700", "", "", std::nullopt);
        store().add_product("Tea", "", 2.5);
        store().create_document(store().cursor().lastrowid(), {{"Tea", 2, 2.5, 5}}, 0, 0);
        document = store().get_all_invoices().at(0).id;
        store().save_setting("company_name", "Acme Ltd");
    }

    // Customers, products, documents and the document's line items.
    std::vector<std::size_t> counts() {
        return {store().get_all_customers().size(), store().get_all_products().size(),
                store().debug_get_all_invoices_raw().rows.size(),
                store().debug_get_invoice_items(document).size()};
    }

    // Kept from before the reset. Line items are counted by this id, so items left behind by a
    // deleted document would still show up.
    std::int64_t document = 0;
};

TEST_F(ResetTest, AnsweredNoDeletesNothing) {
    auto page = build<SettingsView>();
    // No answer is queued, and the question then counts as answered No.
    page->reset_all_data();
    EXPECT_EQ(shown(),
              (std::vector<std::string>{
                  "question|⚠️ CONFIRM RESET|Are you ABSOLUTELY SURE you want to reset all "
                  "data?\n\nThis will DELETE:\n✓ All Customers\n✓ All Products\n✓ All "
                  "Invoices\n\nCompany Settings & Branding will be KEPT.\n\nThis CANNOT be "
                  "undone!"}));
    EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1, 1}));
}

TEST_F(ResetTest, AnsweredYesEmptiesTheFourTablesKeepsSettingsAndExitsWithZero) {
    auto page = build<SettingsView>();
    upload(*page, "Signature", picture("sig.png"));
    services.messages.clear();
    // Queued after the upload's box was cleared, so the question and the final notice are the only
    // two boxes to come.
    services.yesNoAnswers = {true};
    const fs::path copy = assets() / "signature_sig.png";
    try {
        page->reset_all_data();
        // Reached only if reset_all_data returns; ending the program shows up here as the
        // exception caught below.
        FAIL() << "the process did not end";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(services.restarts, 0); // a reset ends the program; the user starts it again
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1], "info|Success|All data has been reset!\n\nThe application will now "
                          "close.\nPlease restart Corvanta.");
    EXPECT_EQ(counts(), (std::vector<std::size_t>{0, 0, 0, 0}));
    EXPECT_EQ(setting("company_name"), "Acme Ltd");
    // The branding setting and its file both outlast the reset, as the question promises.
    EXPECT_EQ(setting("signature_path"), fs::absolute(copy).string());
    EXPECT_TRUE(fs::exists(copy));
}

TEST_F(ResetTest, FailingDeleteRollsBackAtOnce) {
    // Refuses to delete documents only. All four counts must still be 1, so anything deleted
    // before the refusal has to come back.
    store().cursor().execute("CREATE TRIGGER keep BEFORE DELETE ON invoices "
                             "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    auto page = build<SettingsView>();
    services.yesNoAnswers = {true};
    page->reset_all_data();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[1], "error|Error|Reset failed: kept");
    EXPECT_EQ(counts(), (std::vector<std::size_t>{1, 1, 1, 1}));
    // A write that works shows that the failed reset left no transaction open.
    EXPECT_NO_THROW(store().add_product("Coffee", "", 3));
}

TEST_F(SettingsViewTest, BackupOfThePageRestoredThroughThePageBringsBackTheBranding) {
    auto page = build<SettingsView>();
    const fs::path chosen = picture("logo.png");
    upload(*page, "Company Logo", chosen);
    const fs::path copy = assets() / "company_logo_logo.png";
    const fs::path archive = dir / "backup.zip";
    services.fileAnswers.push_back(archive);
    {
        CaptureStdout quiet;
        page->create_backup();
    }
    ASSERT_TRUE(fs::exists(archive));

    // The file is deleted here and its setting emptied on the next line, so both can come back
    // only from the archive.
    fs::remove(copy);
    page->remove_branding("Company Logo");
    services.messages.clear();
    services.yesNoAnswers = {true};
    services.fileAnswers.push_back(archive);
    try {
        CaptureStdout quiet;
        page->restore_backup();
        FAIL() << "the process did not end";
    } catch (const ProcessExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    // A restore starts the program again, whereas a reset only ends it; both leave with status 0.
    EXPECT_EQ(services.restarts, 1);
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(readFile(copy), readFile(chosen));
    // The next start reads the restored database.
    CaptureStdout quiet;
    EXPECT_EQ(DatabaseManager().get_setting("logo_path"), fs::absolute(copy).string());
}

TEST_F(SettingsViewTest, ProtectIssuedInvoicesShowsTheStoredSettingAndTurningItOffAsks) {
    // Stored before the page is built, so the ticked box has to come from the store.
    store().set_protects_issued_invoices(true);
    auto page = build<SettingsView>();
    auto* box = page->findChild<QCheckBox*>("protect_issued_invoices");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Protect issued invoices");
    EXPECT_TRUE(box->isChecked());

    // Used in order: No for the first click and Yes for the second. The third click turns
    // protection on and needs no answer.
    services.yesNoAnswers = {false, true};
    box->click(); // answered No: stays on
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(store().protects_issued_invoices());
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(store().protects_issued_invoices());
    box->click(); // turning it on asks nothing
    EXPECT_TRUE(store().protects_issued_invoices());
    const std::string question = "question|Protect issued invoices|Turn off the protection of "
                                 "issued invoices?\n\nInvoices and receipts can then be deleted.";
    // Three clicks but two questions, both from turning the protection off.
    EXPECT_EQ(shown(), (std::vector<std::string>{question, question}));
}

TEST_F(SettingsViewTest, VerifyRecordsShowsTheCheckOfTheRecordOfChanges) {
    // Leaves one entry in the record of changes, which the first check reports as "All 1 records".
    store().save_setting("company_name", "Duka");
    auto page = build<SettingsView>();
    auto* verify = page->findChild<QAbstractButton*>("verify_records");
    ASSERT_NE(verify, nullptr);
    EXPECT_EQ(verify->text(), "Verify records");
    verify->click();
    // Removed first, so that the UPDATE below can alter an entry that is already recorded.
    store().cursor().execute("DROP TRIGGER change_log_no_UPDATE");
    store().cursor().execute("UPDATE change_log SET details = 'x'");
    // Committed so that the second check sees the altered entry whichever connection it reads
    // through.
    store().conn().commit();
    verify->click();
    const auto messages = shown();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "info|Verify records|All 1 records are intact.");
    EXPECT_EQ(messages[1].rfind("warning|Verify records|", 0), 0u) << messages[1];
    EXPECT_NE(messages[1].find("x"), std::string::npos) << messages[1];
}

} // namespace
} // namespace corvanta::testing
