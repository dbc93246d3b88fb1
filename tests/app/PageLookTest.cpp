// Every page of the main window as a user meets it: at the window's own size and at its
// smallest, no text is cut (only names may give way, ending in "…"), headings stand over
// their cells and the rows of a list line up; in both themes every text reads on what lies
// behind it.

#include "AppTestSupport.h"

#include "app/CorvantaApp.h"
#include "app/Startup.h"
#include "database/DatabaseManager.h"
#include "database/StoreContext.h"
#include "kit/Appearance.h"
#include "kit/Button.h"
#include "kit/Frame.h"
#include "kit/Label.h"
#include "kit/OptionMenu.h"
#include "kit/Palette.h"
#include "kit/TextTint.h"
#include "support/CaptureStdout.h"
#include "support/TempDir.h"
#include "views/InvoiceView.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace corvanta {
namespace {

using testing::CaptureStdout;
using testing::TempDir;

const char* const pageNames[] = {"Dashboard", "Customers", "Products",
                                 "Invoices",  "Reports",   "Settings"};

// Long names, long numbers and large amounts in every type and status.
void storeRecords() {
    DatabaseManager db;
    db.add_customer("Bartholomew Oyelaran-Wainwright of Nairobi", "+254 700 123 456",
                    "bartholomew.oyelaran@wainwright-holdings.example.com", "Nairobi", {});
    const std::int64_t customer = db.cursor().lastrowid();
    db.add_customer("Ada", "0700", "ada@example.com", "", {});
    db.add_product("Consulting services for the whole of the financial year", "", 3374.95);
    const char* types[] = {"Invoice", "Receipt", "Quotation", "Delivery Note"};
    const char* statuses[] = {"Paid", "Partial", "Unpaid"};
    for (int i = 0; i < 12; ++i) {
        const double price = 8725.5 * (i + 1);
        db.create_document(customer, {{"Consulting", 2, price, 2 * price}}, 16, 0, types[i % 4],
                           statuses[i % 3]);
    }
}

class Window : public ::testing::Test {
protected:
    void open(const std::string& page, QSize size, const std::string& theme = "Light") {
        CaptureStdout quiet;
        StoreContext::setUp(dir / "Corvanta");
        set_appearance_mode(theme);
        initialize_database();
        storeRecords();
        window_ = std::make_unique<CorvantaApp>();
        window_->show_page(page);
        // The editor with an item row, under its headings.
        if (auto* invoices = window_->findChild<InvoiceView*>())
            invoices->add_item_row();
        window_->resize(size);
        window_->show();
        testing::runEventsFor(20);
    }

    void TearDown() override {
        window_.reset();
        set_appearance_mode("Light");
    }

    CorvantaApp& window() { return *window_; }

    TempDir dir;

private:
    std::unique_ptr<CorvantaApp> window_;
};

// The horizontal span a widget's text is drawn in, in window coordinates.
struct Span {
    int left;
    int right;
};

bool visible(QWidget* widget, QWidget& window) {
    return widget->isVisibleTo(&window);
}

// The stretch of a widget that its ancestors leave in view side to side, in its own
// coordinates; lists scrolled up or down are not cut by that.
Span inViewAcross(QWidget* widget, QWidget& window) {
    Span span{0, widget->width()};
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        const int left = widget->mapTo(w, QPoint(0, 0)).x();
        span.left = std::max(span.left, -left);
        span.right = std::min(span.right, w->width() - left);
        if (w == &window)
            break;
    }
    return span;
}

std::string describe(const QWidget* widget, const QString& text) {
    return QString("%1 \"%2\"").arg(widget->metaObject()->className(), text).toStdString();
}

// What of a text cannot be seen: wider than its place without an ellipsis, or drawn
// beyond what the widgets around it leave in view.
std::vector<std::string> cutTexts(QWidget& window) {
    std::vector<std::string> cut;
    const auto check = [&window, &cut](QWidget* widget, const QString& text, QRect place,
                                       bool elided, Qt::Alignment align) {
        const QFontMetrics metrics = widget->fontMetrics();
        int needed = 0;
        for (const QString& line : text.split('\n'))
            needed = std::max(needed, metrics.horizontalAdvance(line));
        if (needed > place.width() && !elided) {
            cut.push_back(
                describe(widget, text) +
                QString(" needs %1 px in %2").arg(needed).arg(place.width()).toStdString());
            return;
        }
        const int shown = std::min(needed, place.width());
        int left = place.left();
        if (align & Qt::AlignHCenter)
            left += (place.width() - shown) / 2;
        else if (align & Qt::AlignRight)
            left = place.right() + 1 - shown;
        const Span inView = inViewAcross(widget, window);
        if (left < inView.left || left + shown > inView.right)
            cut.push_back(describe(widget, text) + QString(" drawn at %1-%2, in view %3-%4")
                                                       .arg(left)
                                                       .arg(left + shown)
                                                       .arg(inView.left)
                                                       .arg(inView.right)
                                                       .toStdString());
    };
    for (Label* label : window.findChildren<Label*>()) {
        if (!visible(label, window) || label->text().isEmpty() || label->wordWrap())
            continue;
        const bool elided = label->isElided();
        if (elided && !label->fontMetrics()
                           .elidedText(label->text(), Qt::ElideRight, label->contentsRect().width())
                           .endsWith(QChar(0x2026)))
            cut.push_back(describe(label, label->text()) + " is cut without an ellipsis");
        check(label, label->text(), label->contentsRect(), elided, label->alignment());
    }
    for (Button* button : window.findChildren<Button*>()) {
        if (!visible(button, window) || button->text().isEmpty())
            continue;
        const bool menu = qobject_cast<OptionMenu*>(button) != nullptr;
        // An option menu draws its text 8 px in from the left, clear of its 28 px arrow.
        const QRect place = menu ? button->rect().adjusted(8, 0, -28, 0) : button->rect();
        QString text = button->text();
        int icon = 0;
        if (const qsizetype space = text.indexOf(' ');
            !menu && space > 0 && text.at(0).isSurrogate()) {
            icon = button->fontMetrics().height() + 1 + 8;
            text = text.mid(space + 1);
        }
        check(button, text, place.adjusted(icon, 0, 0, 0), false,
              menu ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    return cut;
}

// The left edges of a row's cells, in window coordinates, left to right.
std::vector<int> cellEdges(QWidget* row, QWidget& window) {
    std::vector<int> edges;
    for (QWidget* cell : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (cell->isVisibleTo(&window))
            edges.push_back(cell->mapTo(&window, QPoint(0, 0)).x());
    std::sort(edges.begin(), edges.end());
    return edges;
}

// Headings (strips in `header_bg` holding only labels) over the rows below them, and the
// rows of each list among themselves (frames in `bg_tertiary` holding labels, stacked one
// above the other: cards side by side are no list), by the left edges of their cells.
std::vector<std::string> misalignedCells(QWidget& window) {
    const Palette& colors = get_current_colors();
    std::vector<Frame*> headers;
    std::map<std::pair<QWidget*, int>, std::vector<Frame*>> rowsByList;
    for (Frame* frame : window.findChildren<Frame*>()) {
        if (!visible(frame, window))
            continue;
        const QList<QWidget*> children = frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        const bool onlyLabels = std::all_of(children.begin(), children.end(), [](QWidget* w) {
            return qobject_cast<Label*>(w) != nullptr;
        });
        if (frame->fillColor() == colors["header_bg"] && onlyLabels && children.size() >= 2)
            headers.push_back(frame);
        else if (frame->fillColor() == colors["bg_tertiary"] && !children.isEmpty())
            rowsByList[{frame->parentWidget(), frame->x()}].push_back(frame);
    }
    std::vector<std::string> misaligned;
    const auto compare = [&](QWidget* first, QWidget* other, const char* what) {
        const std::vector<int> a = cellEdges(first, window);
        const std::vector<int> b = cellEdges(other, window);
        if (a.size() != b.size())
            return;
        if (a != b) {
            QStringList text;
            for (std::size_t i = 0; i < a.size(); ++i)
                text << QString("%1/%2").arg(a[i]).arg(b[i]);
            misaligned.push_back(std::string(what) + ": " + text.join(' ').toStdString());
        }
    };
    for (auto& [list, rows] : rowsByList) {
        if (cellEdges(rows.front(), window).size() < 2)
            continue;
        for (Frame* row : rows)
            compare(rows.front(), row, "rows");
        // The heading nearest above the list, over the same stretch of the window.
        const int top = rows.front()->mapTo(&window, QPoint(0, 0)).y();
        const int left = rows.front()->mapTo(&window, QPoint(0, 0)).x();
        Frame* heading = nullptr;
        int nearest = 0;
        for (Frame* header : headers) {
            const QPoint at = header->mapTo(&window, QPoint(0, header->height()));
            if (at.y() <= top && std::abs(at.x() - left) < 30 && (!heading || at.y() > nearest)) {
                heading = header;
                nearest = at.y();
            }
        }
        if (heading)
            compare(heading, rows.front(), "heading over cells");
    }
    return misaligned;
}

std::string sizeName(QSize size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

class NothingCut : public Window,
                   public ::testing::WithParamInterface<std::tuple<const char*, QSize>> {};

TEST_P(NothingCut, EveryTextIsWholeOrANameEndingInAnEllipsis) {
    const auto [page, size] = GetParam();
    open(page, size);
    EXPECT_EQ(cutTexts(window()), std::vector<std::string>{});
}

TEST_P(NothingCut, HeadingsStandOverTheirCellsAndRowsLineUp) {
    const auto [page, size] = GetParam();
    open(page, size);
    EXPECT_EQ(misalignedCells(window()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Pages, NothingCut,
                         ::testing::Combine(::testing::ValuesIn(pageNames),
                                            ::testing::Values(QSize(1200, 700), QSize(1000, 600))),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    sizeName(std::get<1>(info.param));
                         });

// The colour behind a widget: the fill of the nearest frame that has one.
QColor background(QWidget* widget) {
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<Frame*>(w); frame && !frame->fillColor().isEmpty())
            return QColor(frame->fillColor());
    return QColor(get_current_colors()["bg_primary"]);
}

class Readable : public Window,
                 public ::testing::WithParamInterface<std::tuple<const char*, const char*>> {};

TEST_P(Readable, EveryTextReachesItsContrastOnItsBackground) {
    const auto [page, theme] = GetParam();
    open(page, QSize(1200, 700), theme);
    std::vector<std::string> faint;
    for (Label* label : window().findChildren<Label*>()) {
        if (!label->isVisibleTo(&window()) || label->text().isEmpty())
            continue;
        const QColor text(label->textColor());
        const QColor behind = background(label);
        const double ratio = contrast_ratio(text, behind);
        if (ratio < needed_contrast(label->font()))
            faint.push_back(describe(label, label->text()) + QString(" %1 on %2: %3")
                                                                 .arg(text.name(), behind.name())
                                                                 .arg(ratio, 0, 'f', 2)
                                                                 .toStdString());
    }
    EXPECT_EQ(faint, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Pages, Readable,
                         ::testing::Combine(::testing::ValuesIn(pageNames),
                                            ::testing::Values("Light", "Dark")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param);
                         });

} // namespace
} // namespace corvanta
