#include "app/Sidebar.h"

#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Placement.h"

#include <QPainter>
#include <QShortcut>

#include <exception>
#include <iostream>

namespace corvanta {

const std::vector<std::pair<QString, std::string>>& Sidebar::buttons() {
    static const std::vector<std::pair<QString, std::string>> list = {
        {"📊 Dashboard", "Dashboard"}, {"👥 Customers", "Customers"}, {"📦 Products", "Products"},
        {"📄 Invoices", "Invoices"},   {"📈 Reports", "Reports"},     {"⚙️ Settings", "Settings"},
    };
    return list;
}

Sidebar::Sidebar(QWidget* parent, OnSelect on_select)
    : Frame(parent)
    , on_select(std::move(on_select)) {
    setFixedWidth(200);
    QVBoxLayout* column = vstack(this);
    column->setAlignment(Qt::AlignTop);
    logo = new Label(this, "Corvanta", arial_font(20, true));
    place(column, logo, Pad::xy(0, 20), Qt::AlignHCenter);
    int key = Qt::Key_1;
    for (const auto& entry : buttons()) {
        // A copy of its own for the lambdas: Clang 14 cannot capture a structured binding.
        const std::string page = entry.second;
        auto* button = new Button(this, entry.first);
        place(column, button, Pad::xy(10, 5));
        connect(button, &QAbstractButton::clicked, this, [this, page] { select(page); });
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)), this);
        connect(shortcut, &QShortcut::activated, this, [this, page] { select(page); });
    }
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), theme_colors().frame);
}

void Sidebar::select(const std::string& page_name) {
    // A page that fails while being built ends only this click; the window carries on.
    try {
        on_select(page_name);
    } catch (const std::exception& e) {
        std::cerr << "Failed to show page " << page_name << ": " << e.what() << '\n';
    } catch (...) {
        std::cerr << "Failed to show page " << page_name << '\n';
    }
}

} // namespace corvanta
