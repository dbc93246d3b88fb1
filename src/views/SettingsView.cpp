/*
 * Builds the settings page as a column of cards in a scroll area and ties their widgets to the
 * page's own DatabaseManager. Two tables, companyFields and brandingItems, drive building and
 * loading, while entries_ and branding_widgets_ lead from a row's name to its widget. The
 * constructor builds first and loads second, because loading looks widgets up in those maps.
 * Company details wait for the save button, whereas a chosen theme or branding picture is stored
 * straight away. Failures in the button and menu handlers end in an error dialog; a failed load is
 * printed to the console.
 */
#include "views/SettingsView.h"

#include "backup/BackupManager.h"
#include "common/FileReplacement.h"
#include "common/PathSafety.h"
#include "common/PathText.h"
#include "common/SystemServices.h"
#include "common/WorkFiles.h"
#include "database/DatabaseManager.h"
#include "kit/Button.h"
#include "kit/Entry.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/PageHost.h"
#include "kit/Placement.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextTint.h"
#include "kit/TextVariable.h"
#include "pdf/PreparedImageStore.h"
#include "views/QtText.h"

#include <cctype>
#include <charconv>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <QCheckBox>

namespace corvanta {

namespace fs = std::filesystem;

namespace {

// One row of the company card. The label is both the text on screen and the key into entries_, so
// two rows must not share one; key is the name the value is stored under; shownWhenMissing fills
// the entry when the store has no value or an empty one.
struct CompanyField {
    const char* label;
    const char* key;
    const char* shownWhenMissing;
};

// The first five are what documents print; the rest are what an e-invoice carries besides.
constexpr CompanyField companyFields[] = {
    {"Company Name", "company_name", ""},
    {"Address", "company_address", ""},
    {"Phone", "company_phone", ""},
    {"Email", "company_email", ""},
    {"Currency Symbol", "currency", DEFAULT_CURRENCY_SYMBOL},
    {"VAT / Tax Number", einvoice_keys::taxNumber, ""},
    {"Street", einvoice_keys::street, ""},
    {"City", einvoice_keys::city, ""},
    {"Post Code", einvoice_keys::postCode, ""},
    {"Country Code", einvoice_keys::country, defaultCountryCode},
    {"Currency Code", einvoice_keys::currencyCode, defaultCurrencyCode},
    {"IBAN", einvoice_keys::iban, ""},
    {"BIC", einvoice_keys::bic, ""},
    {"Account Number", einvoice_keys::accountNumber, ""},
    {"Bank Name", einvoice_keys::bankName, ""},
    {"Payment Term (days)", "payment_term_days", "30"},
};

// Must equal the key of the payment term row in companyFields: save_settings finds that row by
// this text, and with a different one the term would be stored unchecked.
constexpr const char* paymentTermKey = "payment_term_days";
// The error text in save_settings spells this limit out, so the two change together.
constexpr int longestPaymentTerm = 3650;

// The days typed for the payment term, "Due on receipt" being 0; nothing when the text is
// no whole number of days the store takes.
std::optional<int> typedPaymentTerm(const std::string& typed) {
    // Blanks around the text are dropped first because from_chars skips none: " 30 " becomes "30"
    // and is taken as 30.
    const std::string text = QString::fromStdString(typed).trimmed().toStdString();
    if (QString::fromStdString(text).compare("Due on receipt", Qt::CaseInsensitive) == 0)
        return 0;
    // from_chars stops at the first character that is no digit, so success alone does not mean the
    // whole text was a number; ptr has to be compared with the end as well.
    int days = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, days);
    // Each test catches a different input: "30 days" leaves ptr short of the end, "99999999999"
    // sets ec as out of range, "-5" parses but is negative, and "3651" is one above the limit.
    // "+30" is refused too, since from_chars takes no plus sign.
    if (text.empty() || ec != std::errc() || ptr != end || days < 0 || days > longestPaymentTerm)
        return std::nullopt;
    return days;
}

// One picture that can be uploaded. The name serves as row label, key into branding_widgets_,
// argument of upload_branding and remove_branding, and source of the stored copy's file name; key
// is the setting that holds the copy's path.
struct BrandingItem {
    const char* name;
    const char* key;
};

constexpr BrandingItem brandingItems[] = {
    {"Company Logo", "logo_path"},
    {"Official Stamp", "stamp_path"},
    {"Signature", "signature_path"},
};

const char* const NO_FILE = "No file uploaded";
const char* const THEME_NOTE =
    "• Light: Bright interface for daytime use\n• Dark: Easy on eyes for nighttime use";
const char* const DANGER_WARNING =
    "WARNING: These actions cannot be undone!\nMake sure you have a backup before proceeding.";
// This note and the question below tell the user what delete_business_data removes and keeps, so
// they have to follow any change to it.
const char* const RESET_NOTE = "This will delete: All Customers, Products, and Invoices\n"
                               "(Company Settings & Branding will be kept)";
const char* const RESET_QUESTION =
    "Are you ABSOLUTELY SURE you want to reset all data?\n\nThis will DELETE:\n"
    "✓ All Customers\n✓ All Products\n✓ All Invoices\n\n"
    "Company Settings & Branding will be KEPT.\n\nThis CANNOT be undone!";
const char* const RESET_DONE =
    "All data has been reset!\n\nThe application will now close.\nPlease restart Corvanta.";

constexpr int rowLabelWidth = 150;
constexpr int entryWidth = 400;
constexpr int statusWidth = 300;
constexpr int statusMinimumWidth = 120;
// Below each card's last line, so that it keeps clear of the card's edge.
constexpr int sectionBottom = 10;

// Finds the table row by its exact name. An unknown name throws, and both callers do the lookup
// inside their try block, so it ends as an error dialog.
const BrandingItem& brandingItem(const std::string& name) {
    for (const BrandingItem& item : brandingItems)
        if (name == item.name)
            return item;
    throw std::invalid_argument("Unknown branding item: " + name);
}

// "Company Logo" -> "company_logo_": the stored copy's name is this followed by the file's.
std::string copyPrefix(const std::string& item) {
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
    // plain char outside ASCII can have.
    std::string prefix;
    for (char c : item)
        prefix += c == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(c)));
    return prefix + "_";
}

// A long name may not fit the label at the window's smallest width; the tooltip holds it whole.
void showFileName(Label* label, const std::string& name) {
    label->setText(qs(name));
    label->setToolTip(qs(name));
}

Button* makeButton(QWidget* parent, const QString& text, const QString& fill) {
    return new Button(parent, text, fill, fixed_colors::BUTTON_TEXT);
}

} // namespace

// db_ is set up in the initialiser list because build_ui already reads the stored theme from it.
SettingsView::SettingsView(QWidget* parent)
    : Page(parent)
    , db_(std::make_unique<DatabaseManager>()) {
    build_ui();
    load_settings();
}

// Defined here, where DatabaseManager is a complete type, as deleting the store through db_
// requires.
SettingsView::~SettingsView() = default;

// The order of the createSection calls is the order of the cards on the page, since each call
// appends its card to the scroll area's layout. Each build function then fills the card it is
// handed.
void SettingsView::build_ui() {
    scroll_ = new ScrollableFrame(this, colors["bg_primary"]);
    place(vstack(this), scroll_, Pad::all(10), {}, 1);
    QWidget* body = scroll_->body();
    QVBoxLayout* column = scroll_->bodyLayout();

    auto* title = new Label(body, "⚙️ Company Settings & Branding", arial_font(24, true),
                            colors["text-primary"]);
    place(column, title, Pad::xy(0, 20), Qt::AlignHCenter);

    const QString& text = colors["text-primary"];
    buildCompanySection(createSection("Company Information", text));
    buildBrandingSection(createSection("Branding (Logo, Stamp, Signature)", text));
    buildThemeSection(createSection("🎨 Appearance & Theme", text));
    buildBackupSection(createSection("💾 Backup & Restore", text));
    buildRecordsSection(createSection("🔒 Issued Documents", text));
    // The tint is worked out for the 16-point bold font that createSection gives its titles, so a
    // change of font there belongs here too.
    Frame* danger =
        createSection("⚠️ Danger Zone", text_tint(colors["accent_red"], colors["bg_secondary"],
                                                      arial_font(16, true)));
    danger->setBorder(2, colors["accent_red"]);
    buildDangerSection(danger);
}

// Makes an empty card with its centred title and appends it to the page. The caller adds its rows
// beneath the title through the returned frame's column().
Frame* SettingsView::createSection(const QString& title, const QString& titleColor) {
    auto* section = new Frame(scroll_->body(), colors["bg_secondary"], 10);
    place(scroll_->bodyLayout(), section, Pad::all(10));
    QVBoxLayout* content = section->column();
    content->setContentsMargins(0, 0, 0, sectionBottom);
    place(content, new Label(section, title, arial_font(16, true), titleColor), Pad::xy(0, 15),
          Qt::AlignHCenter);
    return section;
}

void SettingsView::buildCompanySection(Frame* section) {
    QVBoxLayout* content = section->column();
    for (const CompanyField& field : companyFields) {
        auto* row = new Frame(section);
        QHBoxLayout* cells = hstack(row);
        auto* label =
            new Label(row, QString(field.label) + ":", arial_font(10), colors["text-primary"]);
        label->setFixedWidth(rowLabelWidth);
        place(cells, label, {}, Qt::AlignVCenter);
        auto* entry = new Entry(row);
        entry->setFixedWidth(entryWidth);
        entry->setColors(colors["input_bg"], colors["text-primary"]);
        place(cells, entry, Pad::xy(10, 0), Qt::AlignVCenter);
        cells->addStretch(1);
        // save_settings and load_settings fetch the entry with at() under this same label, which
        // throws for a label not registered here.
        entries_[field.label] = entry;
        place(content, row, Pad::xy(20, 5));
    }
    // Saved with the company's details, by the same button.
    attach_einvoice_ = new QCheckBox("Attach e-invoice data to PDFs", section);
    attach_einvoice_->setObjectName("attach_einvoice");
    attach_einvoice_->setToolTip("An invoice's PDF carries its EN 16931 e-invoice (Factur-X) "
                                 "when the details it needs are filled in");
    attach_einvoice_->setStyleSheet("color: " + colors["text-primary"]);
    attach_einvoice_->setFont(arial_font(10));
    place(content, attach_einvoice_, Pad::xy(20, 5));
    auto* save = makeButton(section, "💾 Save Settings", colors["accent_green"]);
    save->setFixedHeight(35);
    // With this page as the connection's context object, Qt drops the connection when the page is
    // destroyed, so the lambda cannot run on a dead page.
    connect(save, &QAbstractButton::clicked, this, [this] { save_settings(); });
    place(content, save, Pad::xy(0, 20), Qt::AlignHCenter);
}

void SettingsView::buildBrandingSection(Frame* section) {
    QVBoxLayout* content = section->column();
    for (const BrandingItem& item : brandingItems) {
        auto* row = new Frame(section);
        QHBoxLayout* cells = hstack(row);
        auto* name =
            new Label(row, QString(item.name) + ":", arial_font(10), colors["text-primary"]);
        name->setFixedWidth(rowLabelWidth);
        name->setAlignment(Qt::AlignCenter);
        place(cells, name, {}, Qt::AlignVCenter);
        // Up to 300 wide, narrower where the page is: at the window's smallest size the
        // buttons stay in view instead of behind a sideways scroll.
        auto* status = new Label(row, NO_FILE, arial_font(10), colors["text_muted"]);
        status->setMinimumWidth(statusMinimumWidth);
        status->setMaximumWidth(statusWidth);
        status->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        place(cells, status, Pad::xy(10, 0), Qt::AlignVCenter, 1);
        // Kept under the item's name so that loading, uploading and removing can change this label
        // later.
        branding_widgets_[item.name].label = status;

        auto* group = new Frame(row);
        QHBoxLayout* buttons = hstack(group);
        // The name is copied into each lambda, as the click comes long after this turn of the loop
        // has ended.
        const std::string itemName = item.name;
        auto* upload = makeButton(group, "Upload", colors["accent_blue"]);
        upload->setFixedWidth(100);
        connect(upload, &QAbstractButton::clicked, this,
                [this, itemName] { upload_branding(itemName); });
        place(buttons, upload, Pad::xy(5, 0));
        auto* remove = makeButton(group, "Remove", colors["accent_red"]);
        remove->setFixedWidth(100);
        connect(remove, &QAbstractButton::clicked, this,
                [this, itemName] { remove_branding(itemName); });
        place(buttons, remove, Pad::xy(5, 0));
        place(cells, group, Pad::xy(10, 0), Qt::AlignVCenter);
        // Takes only what the status label, at its full width, leaves over.
        cells->addStretch(0);
        place(content, row, Pad::xy(20, 10));
    }
}

void SettingsView::buildThemeSection(Frame* section) {
    QVBoxLayout* content = section->column();
    auto* row = new Frame(section);
    QHBoxLayout* cells = hstack(row);
    auto* label = new Label(row, "Theme Mode:", arial_font(12), colors["text-primary"]);
    label->setFixedWidth(rowLabelWidth);
    place(cells, label, {}, Qt::AlignVCenter);

    // The variable has to exist before the menu, which is built around it; change_theme later sets
    // the same variable.
    theme_var_ = new TextVariable("Dark", this);
    theme_menu_ = new OptionMenu(row, {"Light", "Dark"}, theme_var_,
                                 [this](const QString& theme) { change_theme(theme); });
    theme_menu_->setFixedWidth(150);
    theme_menu_->setColors(colors["bg_tertiary"], colors["text-primary"]);
    theme_menu_->setButtonColor(colors["accent_blue"]);
    place(cells, theme_menu_, Pad::xy(10, 0), Qt::AlignVCenter);
    cells->addStretch(1);
    place(content, row, Pad::xy(20, 10));
    // Setting the variable only shows the stored theme; it switches nothing.
    try {
        theme_var_->set(qs(db_->get_theme()));
    } catch (const std::exception&) {
        // The menu keeps showing its first value.
    }

    auto* note = new Label(section, THEME_NOTE, arial_font(9), colors["text_muted"]);
    note->setAlignment(Qt::AlignLeft);
    place(content, note, {20, 0, 20, 15}, Qt::AlignLeft);
}

void SettingsView::buildBackupSection(Frame* section) {
    QVBoxLayout* content = section->column();
    place(content,
          new Label(section, "⚠️ Backup your data regularly to prevent loss", arial_font(10),
                    text_tint(colors["accent_red"], colors["bg_secondary"])),
          Pad::xy(0, 5), Qt::AlignHCenter);
    auto* row = new Frame(section);
    QHBoxLayout* buttons = hstack(row);
    auto* backup = makeButton(row, "Create Backup", colors["accent_green"]);
    backup->setFixedSize(150, 35);
    connect(backup, &QAbstractButton::clicked, this, [this] { create_backup(); });
    place(buttons, backup, Pad::xy(10, 0));
    auto* restore = makeButton(row, "Restore Backup", colors["accent_blue"]);
    restore->setFixedSize(150, 35);
    connect(restore, &QAbstractButton::clicked, this, [this] { restore_backup(); });
    place(buttons, restore, Pad::xy(10, 0));
    place(content, row, Pad::xy(0, 15), Qt::AlignHCenter);
}

void SettingsView::buildDangerSection(Frame* section) {
    QVBoxLayout* content = section->column();
    auto* warning = new Label(section, DANGER_WARNING, arial_font(10),
                              text_tint(colors["accent_red"], colors["bg_secondary"]));
    warning->setAlignment(Qt::AlignHCenter);
    place(content, warning, Pad::xy(0, 10), Qt::AlignHCenter);
    auto* reset = makeButton(section, "🗑️ Reset All Data", colors["accent_red"]);
    reset->setHoverColor(fixed_colors::DANGER_HOVER);
    reset->setFixedSize(200, 40);
    connect(reset, &QAbstractButton::clicked, this, [this] { reset_all_data(); });
    place(content, reset, Pad::xy(0, 15), Qt::AlignHCenter);
    auto* note = new Label(section, RESET_NOTE, arial_font(9), colors["text_muted"]);
    note->setAlignment(Qt::AlignHCenter);
    place(content, note, Pad::xy(0, 5), Qt::AlignHCenter);
}

// Fills the widgets from the store. One try block spans the whole load, so a failing call ends it
// there: rows already filled keep their values, and the rest stay as build_ui left them.
void SettingsView::load_settings() {
    try {
        attach_einvoice_->setChecked(db_->attaches_einvoice_to_pdfs());
        for (const CompanyField& field : companyFields) {
            // Missing and empty are treated alike. A missing payment term shows as 30, and because
            // saving writes what the entries hold, pressing the save button then stores that 30.
            const auto value = db_->get_setting(field.key);
            entries_.at(field.label)
                ->set(value && !value->empty() ? *value : field.shownWhenMissing);
        }
        for (const BrandingItem& item : brandingItems) {
            // The setting holds a path, of which the last part is shown: a path ending in
            // assets/company_logo_acme.png gives "company_logo_acme.png". An empty setting, as
            // remove_branding leaves it, keeps the "No file uploaded" text.
            const auto path = db_->get_setting(item.key);
            // The name is shown even when the file has gone since.
            if (path && !path->empty())
                showFileName(branding_widgets_.at(item.name).label,
                             utf8Text(pathFromUtf8(*path).filename()));
        }
    } catch (const std::exception& e) {
        std::cout << "Error loading settings: " << e.what() << '\n';
    }
}

// Collects all values first and hands them to the store in a single call, so a refused payment
// term returns before anything is written and the user's typing stays in the entries.
void SettingsView::save_settings() {
    try {
        std::vector<std::pair<std::string, std::string>> values;
        for (const CompanyField& field : companyFields) {
            std::string value = entries_.at(field.label)->get();
            // The string_view makes this a comparison of text; two plain char pointers would be
            // compared by address.
            if (field.key == std::string_view(paymentTermKey)) {
                const std::optional<int> days = typedPaymentTerm(value);
                if (!days) {
                    systemServices().showError(
                        "Error", "Payment term must be a whole number of days from 0 to 3650 "
                                 "(0 or \"Due on receipt\" for payment on receipt)");
                    return;
                }
                // The number is stored in place of the typed text, so "Due on receipt" is saved as
                // "0" and "007" as "7". The entry itself is left alone and shows the stored form
                // after the next load.
                value = std::to_string(*days);
            }
            values.emplace_back(field.key, std::move(value));
        }
        // The checkbox has no row in companyFields, so it is added by hand, as "1" or "0".
        values.emplace_back(ATTACH_EINVOICE_SETTING, attach_einvoice_->isChecked() ? "1" : "0");
        db_->save_settings(values);
        systemServices().showInfo("Success", "Settings saved!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to save: ") + e.what());
    }
}

// Called by the theme menu with "Light" or "Dark". The new mode is set before refresh_colors,
// which repaints this page from the palette.
void SettingsView::change_theme(const QString& theme) {
    try {
        const std::string chosen = theme.toStdString();
        set_appearance_mode(chosen);
        db_->set_theme(chosen);
        theme_var_->set(theme);
        refresh_colors();
        // The walk paints every frame alike; the rebuild gives each widget its own colour.
        QWidget* area = parentWidget();
        // The host is expected two levels up, as the parent of the area this page sits in. With no
        // such parents, or a window that is no PageHost, the cast gives null and the rebuild is
        // skipped.
        QWidget* window = area ? area->parentWidget() : nullptr;
        if (dynamic_cast<PageHost*>(window)) {
            // The delayed lambda captures the window and not this page, so it needs nothing from
            // the page by the time it runs.
            after(100, window,
                  [window] { dynamic_cast<PageHost*>(window)->refresh_current_page(); });
        }
        std::cout << "🎨 Theme changed to: " << chosen << '\n';
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Failed to change theme:\n") + e.what());
    }
}

// Works in the order check, prepare, copy, store, show. The label and the success message come
// last, so they appear once both the copy and its setting are in place.
void SettingsView::upload_branding(const std::string& item) {
    try {
        // Looked up before the file dialog opens, so an unknown item fails without asking the user
        // for a picture.
        const BrandingItem& branding = brandingItem(item);
        const auto chosen = systemServices().askOpenFileName(
            {"Select Image", {{"Image Files", "*.png *.jpg *.jpeg"}}, "", ""});
        if (!chosen || chosen->empty())
            return;
        // Inside the data folder, so that backups take the copies along; nothing is written
        // there through a link.
        const fs::path folder = fs::absolute(backupFolder());
        // For "Official Stamp" and a chosen seal.png this is assets/official_stamp_seal.png. The
        // prefix keeps the same picture, used for two items, in two separate copies.
        const fs::path relative =
            fs::path("assets") / pathFromUtf8(copyPrefix(item) + utf8Text(chosen->filename()));
        requireRegularFileOrNothing(folder, relative);
        // Made ready for print now, so that no document waits for it; a picture that cannot
        // be drawn is refused before anything is copied.
        const std::optional<fs::path> prepared = prepareBrandingImage(*chosen, folder / "assets");
        try {
            // the copy and the setting naming it change together or not at all
            FileReplacement copy(folder, relative);
            copy.copyFrom(*chosen);
            // The setting is saved between copyFrom and keep: it names a copy already made, and if
            // saving throws, keep is not reached and the replacement is not made final.
            db_->save_setting(branding.key, utf8Text(copy.path()));
            copy.keep();
        } catch (const std::exception&) {
            // By now copy has been destroyed, since leaving the try block unwinds it before the
            // handler runs. What remains is the prepared picture, which would otherwise stay
            // behind for a logo no setting names. The error code keeps a failed removal from
            // throwing over the original error.
            std::error_code ignored;
            if (prepared)
                fs::remove(*prepared, ignored);
            // Passes the original failure on to the outer handler, which shows it to the user.
            throw;
        }
        // Shows the copy's prefixed name and not the chosen file's, which matches what
        // load_settings shows on the next visit.
        showFileName(branding_widgets_.at(item).label, utf8Text(relative.filename()));
        systemServices().showInfo("Success", item + " uploaded!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Upload failed: ") + e.what());
        removeStaleWorkFiles(backupFolder() / "assets");
    }
}

// Removing means storing an empty path, which load_settings reads as no file. The copy in the
// assets folder is not deleted here.
void SettingsView::remove_branding(const std::string& item) {
    try {
        db_->save_setting(brandingItem(item).key, "");
        Label* status = branding_widgets_.at(item).label;
        status->setText(NO_FILE);
        status->setToolTip({});
        systemServices().showInfo("Success", item + " removed!");
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Remove failed: ") + e.what());
    }
}

// A BackupManager is made for this one call on the store's folder. The page itself reports just a
// failure, with no success message of its own.
void SettingsView::create_backup() {
    try {
        BackupManager(backupFolder()).create_backup();
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Backup failed: ") + e.what());
    }
}

void SettingsView::restore_backup() {
    try {
        BackupManager(backupFolder()).restore_backup();
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Restore failed: ") + e.what());
    }
}

// Asks first, and any answer but yes leaves the data untouched. A failed deletion shows its error
// and returns, so the program closes only after a reset that went through.
void SettingsView::reset_all_data() {
    if (!systemServices().askYesNo("⚠️ CONFIRM RESET", RESET_QUESTION))
        return;
    try {
        db_->delete_business_data();
    } catch (const std::exception& e) {
        systemServices().showError("Error", std::string("Reset failed: ") + e.what());
        return;
    }
    systemServices().showInfo("Success", RESET_DONE);
    systemServices().exitProcess(0);
}

// The one place the page takes its data folder from: backups, restores and the branding copies
// under assets all start here, which keeps the copies inside what a backup covers.
fs::path SettingsView::backupFolder() const {
    return db_->backup_dir();
}

} // namespace corvanta
