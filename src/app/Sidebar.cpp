/*
 * Builds the column of page buttons and turns clicks and Ctrl+digit keys into calls of the
 * on_select callback. One static list sets each button's text, page name, position and key. Both
 * kinds of input go through select(), which stops exceptions there; the key path then also emits
 * chosenByKey. Choosing a page does not restyle the buttons here: that happens when the owner
 * calls markCurrent.
 */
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
    // Qt's digit key codes are consecutive, so counting up gives the third entry, Products,
    // Ctrl+3. A tenth entry would run past Key_9 onto a key that is not a digit.
    int key = Qt::Key_1;
    for (const auto& entry : buttons()) {
        // A copy of its own for the lambdas: Clang 14 cannot capture a structured binding.
        const std::string page = entry.second;
        auto* button = new Button(this, entry.first);
        button->setObjectName(QString::fromStdString("sidebar_" + page));
        buttons_.emplace_back(page, button);
        place(column, button, Pad::xy(10, 5));
        connect(button, &QAbstractButton::clicked, this, [this, page] { select(page); });
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)), this);
        connect(shortcut, &QShortcut::activated, this, [this, page] {
            select(page);
            // Sent even when select() caught a failure, so a listener cannot take it as proof that
            // the page is showing.
            emit chosenByKey();
        });
    }
}

void Sidebar::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), theme_colors().frame);
}

Button* Sidebar::button(const std::string& page_name) const {
    for (const auto& [page, button] : buttons_) {
        if (page == page_name)
            return button;
    }
    return nullptr;
}

// A name without a button marks none and clears the earlier mark, since every button is restyled
// on each call.
void Sidebar::markCurrent(const std::string& page_name) {
    // The darker shade of the theme's blue, read now, so that it follows a theme switch.
    const QString selected = theme_colors().buttonHover.name();
    for (const auto& [page, button] : buttons_) {
        const bool current = page == page_name;
        button->setFillColor(current ? selected : QString());
        // The hover colour matches the fill, so the current page's button does not change shade
        // under the pointer.
        button->setHoverColor(current ? selected : QString());
        QFont font = button->font();
        font.setBold(current);
        button->setFont(font);
    }
}

void Sidebar::select(const std::string& page_name) {
    // A page that fails while being built ends only this click; the window carries on.
    try {
        // An empty callback throws std::bad_function_call, which is reported below like a failing
        // page.
        on_select(page_name);
    } catch (const std::exception& e) {
        std::cerr << "Failed to show page " << page_name << ": " << e.what() << '\n';
    } catch (...) {
        std::cerr << "Failed to show page " << page_name << '\n';
    }
}

} // namespace corvanta
