/*
 * Builds the Invoices page and fills it from the store. The constructor reads the currency symbol,
 * has create_widgets lay out the editor and the list section in one scrolling column, and then
 * runs the load methods, which need those widgets. A standard exception on the way is printed with
 * the name of the step that raised it, and the later steps are skipped.
 */
#include "views/InvoiceView.h"

#include "common/FailureTrace.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/Placement.h"
#include "kit/ScrollableFrame.h"
#include "kit/TextTint.h"
#include "views/BackgroundSearch.h"

#include <QScrollArea>

#include <QStringListModel>

#include <exception>
#include <iostream>
#include <string>

namespace corvanta {

// db_ is declared before finder_ in the class, so the store is open when the search receives it;
// keep that order. An exception from opening the store arises outside the try below and therefore
// reaches the caller.
InvoiceView::InvoiceView(QWidget* parent)
    : Page(parent)
    , product_model_(new QStringListModel(this))
    , finder_(new BackgroundSearch(this, db_)) {
    // Forgetting the search after a failure lets the same text be asked again; otherwise it would
    // count as already asked.
    connect(finder_, &BackgroundSearch::failed, this, [this] { asked_.reset(); });
    // A page that fails half-way stays with what was built; the window carries on.
    const char* step = "get_currency_symbol";
    // Each step is named before its call, so the trace reports the call that failed. The currency
    // comes first because the texts built afterwards use it.
    try {
        currency_ = db_.get_currency_symbol();
        step = "create_widgets";
        create_widgets();
        step = "load_customers";
        load_customers();
        step = "load_products";
        load_products();
        step = "load_saved_invoices";
        load_saved_invoices();
    } catch (const std::exception& e) {
        std::cout << "InvoiceView Error: " << e.what() << std::endl;
        printFailureTrace(std::cerr, std::string("InvoiceView::") + step, e);
    }
}

InvoiceView::~InvoiceView() = default;

void InvoiceView::styleMenu(OptionMenu* menu, const QString& fill) const {
    menu->setColors(fill, colors["text-primary"]);
    menu->setButtonColor(colors["accent_blue"]);
    menu->setButtonHoverColor(fixed_colors::MENU_HOVER);
}

void InvoiceView::create_widgets() {
    QVBoxLayout* page = vstack(this);
    main_scroll_ = new ScrollableFrame(this, colors["bg_primary"]);
    // Rows wider than the window are cut at its right edge, so that what stands at the right
    // (the type menu, the totals, the save button) stays in view.
    main_scroll_->scrollArea()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    place(page, main_scroll_, Pad::all(20), {}, 1);

    QWidget* body = main_scroll_->body();
    QVBoxLayout* column = main_scroll_->bodyLayout();
    // The order of the place calls from here on is the order from top to bottom on the page.
    place(column, createHeaderRow(body), {0, 0, 0, 10});
    doc_info_label_ =
        new Label(body, "Creating: Invoice", arial_font(12),
                  text_tint(colors["accent_blue"], colors["bg_primary"], arial_font(12)));
    place(column, doc_info_label_, {0, 0, 0, 10}, Qt::AlignLeft);
    place(column, createLinkRow(body), Pad::xy(0, 10));
    place(column, createCustomerRow(body), Pad::xy(0, 10));
    place(column, createItemHeader(body), {0, 10, 0, 0});
    place(column, createItemsArea(body), Pad::xy(0, 5));

    add_item_button_ =
        new Button(body, "+ Add Item", colors["accent_green"], fixed_colors::BUTTON_TEXT);
    add_item_button_->setFixedWidth(100);
    add_item_button_->setToolTip("Add an item row (Ctrl+Enter)");
    connect(add_item_button_, &QAbstractButton::clicked, this, [this] { add_item_row(); });
    place(column, add_item_button_, Pad::xy(0, 5), Qt::AlignLeft);

    place(column, createTotalsCard(body), Pad::xy(0, 10));
    place(column, createActionRow(body), Pad::xy(0, 10));
    // Takes the column itself, unlike the editor rows, which are returned as one widget and placed
    // here.
    createListSection(body, column);
    // A window taller than the page leaves the room below the list.
    column->addStretch(1);
    createShortcuts();
    // Comes last because the tab order links widgets that must already exist.
    orderEditorTabs();
}

} // namespace corvanta
