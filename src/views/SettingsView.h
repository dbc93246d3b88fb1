#pragma once

// The Settings page: the company details and currency symbol that documents show, the three
// branding images printed on document PDFs, the Light/Dark theme, backup and restore, and
// the reset of all business data. Built afresh on every visit with its own store object.
//
//     auto* page = new SettingsView(content_area); // prints its store's connection line

#include "kit/Page.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>

class QCheckBox;

namespace corvanta {

class DatabaseManager;
class Entry;
class Frame;
class Label;
class OptionMenu;
class ScrollableFrame;
class TextVariable;

class SettingsView : public Page {
    Q_OBJECT
public:
    // Opens the page's own store object (a failure there reaches the caller), builds the
    // widgets and fills them.
    explicit SettingsView(QWidget* parent);
    ~SettingsView() override;

    void build_ui();
    // Fills the entries and branding labels. A failure prints "Error loading settings:
    // {error}" and leaves what was not reached yet empty.
    void load_settings();
    // Writes every company key together (the five the documents print and those of the
    // e-invoice), exactly as typed.
    void save_settings();
    // Switches the whole program to "Light" or "Dark", stores the choice, recolours this page
    // and has the main window rebuild it 100 ms later.
    void change_theme(const QString& theme);
    // Copies a chosen image into the data folder's assets and stores the copy's full path.
    void upload_branding(const std::string& item);
    // Empties the item's key; the copy stays on disk.
    void remove_branding(const std::string& item);
    void create_backup();
    void restore_backup();
    // Asks, deletes every customer, product and document, and ends the process with 0.
    void reset_all_data();
    // Issued documents (SettingsViewRecords.cpp): turning the protection off asks first.
    void set_protects_issued_invoices(bool on);
    // Shows verify_change_record()'s message.
    void verify_records();

    struct BrandingWidgets {
        Label* label = nullptr; // "No file uploaded" or the stored copy's file name
    };

    // By field label ("Company Name" ... "Currency Symbol", "VAT / Tax Number" ... "Bank Name").
    const std::map<std::string, Entry*>& entries() const { return entries_; }
    // By item name ("Company Logo", "Official Stamp", "Signature").
    const std::map<std::string, BrandingWidgets>& branding_widgets() const {
        return branding_widgets_;
    }
    TextVariable* theme_var() const { return theme_var_; }
    OptionMenu* theme_menu() const { return theme_menu_; }
    // The page's own store object; tests close it to make the page's calls fail.
    DatabaseManager& store() const { return *db_; }

private:
    // A card at the foot of the page, titled; its widgets go into its own column.
    Frame* createSection(const QString& title, const QString& titleColor);
    void buildCompanySection(Frame* section);
    void buildBrandingSection(Frame* section);
    void buildThemeSection(Frame* section);
    void buildBackupSection(Frame* section);
    void buildDangerSection(Frame* section);
    void buildRecordsSection(Frame* section);
    // The installed run's data folder: backups take it and restores write into it, so the
    // branding copies go into its assets to travel with every backup.
    std::filesystem::path backupFolder() const;

    std::unique_ptr<DatabaseManager> db_;
    std::map<std::string, Entry*> entries_;
    std::map<std::string, BrandingWidgets> branding_widgets_;
    TextVariable* theme_var_ = nullptr;
    OptionMenu* theme_menu_ = nullptr;
    ScrollableFrame* scroll_ = nullptr;
    QCheckBox* attach_einvoice_ = nullptr;
    QCheckBox* protect_box_ = nullptr;
};

} // namespace corvanta
