#pragma once

// The page the program opens on: today's sales, the pending documents and the total
// revenue on three cards, the five newest documents, and three shortcut buttons. Built
// afresh on every visit, so its figures are those of the moment it was opened.
//
//     auto* page = new DashboardView(content_area); // prints its store's connection line

#include "database/Records.h"
#include "kit/Page.h"

#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace corvanta {

class DatabaseManager;
class Frame;
class HeaderStrip;
class Label;
class ScrollableFrame;

class DashboardView : public Page {
    Q_OBJECT
public:
    // Opens the page's own store object (a failure there reaches the caller), builds the
    // widgets and fills them.
    explicit DashboardView(QWidget* master);
    ~DashboardView() override;

    void create_widgets();
    // One card inside `parent`, 100 px high whatever its content; the caller places it.
    // Its value label is the card's child named "value".
    Frame* _create_card(QWidget* parent, const QString& title, const QString& value,
                        const QString& color);
    // Fills the cards and the recent list. A failure prints "Dashboard Error: {error}" and
    // leaves everything on the page as it was.
    void refresh_data();
    void _load_recent_invoices(const std::string& currency);
    void _navigate(const std::string& page);

    Label* todaySalesValue() const { return todaySales_; }
    Label* pendingInvoicesValue() const { return pendingInvoices_; }
    Label* totalRevenueValue() const { return totalRevenue_; }
    ScrollableFrame* recentList() const { return recentList_; }

private:
    QWidget* createCardRow();
    QWidget* createHeaderStrip();
    QWidget* createButtonRow();
    QWidget* createRecentRow(const RecentDocument& document, const std::string& currency);

    std::unique_ptr<DatabaseManager> db_;
    Label* todaySales_ = nullptr;
    Label* pendingInvoices_ = nullptr;
    Label* totalRevenue_ = nullptr;
    ScrollableFrame* recentList_ = nullptr;
    HeaderStrip* header_ = nullptr;
};

} // namespace corvanta
