#pragma once

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Button.h"
#include "kit/EntryDialog.h"
#include "kit/Label.h"
#include "kit/RowList.h"
#include "support/CaptureStdout.h"
#include "support/ScriptedServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace corvanta::testing {

// A fresh data directory (database and key) for every test, scripted message boxes, and
// helpers to build a page quietly and read its list back.
class PageTest : public ::testing::Test {
protected:
    PageTest() {
        CaptureStdout quiet;
        StoreContext::setUp(dir / "Corvanta");
    }

    // Another store object on the page's database, opened quietly.
    DatabaseManager& store() {
        if (!store_) {
            CaptureStdout quiet;
            store_ = std::make_unique<DatabaseManager>();
        }
        return *store_;
    }

    template <class Page> std::unique_ptr<Page> build() {
        CaptureStdout quiet;
        return std::make_unique<Page>(nullptr);
    }

    // Every message box and question, as "kind|title|text".
    std::vector<std::string> shown() const {
        std::vector<std::string> all;
        for (const auto& m : services.messages)
            all.push_back(m.kind + "|" + m.title + "|" + m.text);
        return all;
    }

    // The texts of every row's labels, one line per row, cells joined by "|".
    static std::vector<std::string> listed(const RowList& list) {
        std::vector<std::string> rows;
        for (int i = 0; i < list.rowCount(); ++i)
            rows.push_back(rowText(list.row(i)));
        return rows;
    }

    static std::string rowText(const QWidget* row) {
        if (!row)
            return "(not built)";
        QStringList cells;
        for (const Label* label : row->findChildren<Label*>())
            cells << label->text();
        return cells.join("|").toStdString();
    }

    static Button* rowButton(const RowList& list, int index, const QString& text) {
        for (Button* button : list.row(index)->findChildren<Button*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }
    static Button* deleteButton(const RowList& list, int index) {
        return rowButton(list, index, "Delete");
    }
    static Button* editButton(const RowList& list, int index) {
        return rowButton(list, index, "✏️ Edit");
    }

    // Rows of a refill go at the next turn of the event loop; tests let them go at once.
    static void flushDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A responder that types the given texts into the entry dialog and presses Save.
    static EntryDialog::Responder typing(std::vector<std::string> texts) {
        return [texts](EntryDialog& d) {
            for (std::size_t i = 0; i < texts.size(); ++i)
                d.entries().at(i)->set(texts[i]);
            d.saveButton()->click();
        };
    }

    // What the entry dialog was opened with.
    struct OpenedDialog {
        QString title;
        std::vector<QString> fields;
    };

    // A responder that notes the dialog's title and field labels, then cancels it.
    static EntryDialog::Responder noting(OpenedDialog& opened) {
        return [&opened](EntryDialog& d) {
            opened.title = d.windowTitle();
            for (Label* label : d.findChildren<Label*>())
                opened.fields.push_back(label->text());
            d.cancelButton()->click();
        };
    }

    TempDir dir;
    ScriptedServices services;

private:
    std::unique_ptr<DatabaseManager> store_;
};

} // namespace corvanta::testing
