#include "views/RecordListPage.h"

#include "kit/Button.h"
#include "kit/ColumnRow.h"
#include "kit/FailedAction.h"
#include "kit/HeaderStrip.h"
#include "kit/Label.h"
#include "kit/Placement.h"
#include "kit/RowList.h"

namespace corvanta {

namespace {

// The "Actions" column over a row's buttons, each 80 wide and 20 apart.
constexpr int buttonWidth = 80;
constexpr int buttonGap = 20;
// A page's own row action ("📄 Statement") is wider, for its word.
constexpr int rowActionWidth = 100;

int actionsWidthFor(bool rowAction) {
    return 2 * buttonWidth + buttonGap + (rowAction ? rowActionWidth + buttonGap : 0);
}
constexpr int rowHeight = 50;
constexpr int frameRadius = PANEL_RADIUS;
// A row's cells stand side by side from the left, 10 px apart from their neighbours.
constexpr int cellPad = 10;

} // namespace

RecordListPage::RecordListPage(QWidget* parent, Design design)
    : Page(parent)
    , design_(std::move(design)) {}

void RecordListPage::create_widgets() {
    QVBoxLayout* column = vstack(this);
    auto* title = new Label(this, design_.title, arial_font(24, true), colors["text-primary"]);
    place(column, title, Pad::xy(0, 20), Qt::AlignHCenter);

    auto* add =
        new Button(this, design_.addText, colors["accent_green"], fixed_colors::BUTTON_TEXT);
    connect(add, &QAbstractButton::clicked, this, [this] { addRecord(); });
    place(column, add, Pad::xy(0, 10), Qt::AlignHCenter);

    place(column, createHeader(), {20, 10, 20, 0});

    scroll_frame_ =
        new RowList(this, rowHeight, Pad::xy(0, 2), colors["bg_secondary"], frameRadius);
    scroll_frame_->setMinimumHeight(300);
    scroll_frame_->setRowFactory(
        [this](int index, QWidget* parent) { return createRow(index, parent); });
    place(column, scroll_frame_, Pad::xy(20, 10), {}, 1);
}

// The rows take the strip's column widths, so that every cell stands under its heading
// however wide the list is; on a narrow window the texts shrink alike and end in "…",
// while the "Actions" column keeps its buttons whole.
Frame* RecordListPage::createHeader() {
    std::vector<HeaderStrip::Column> columns;
    for (const Column& c : design_.columns)
        columns.push_back({c.title, c.width});
    columns.push_back({"Actions", actionsWidthFor(design_.rowActionText != nullptr)});
    header_ = new HeaderStrip(this, colors, columns, cellPad);
    clip_to_width(header_);
    header_->keepWidth(design_.columns.size());
    return header_;
}

QWidget* RecordListPage::createRow(int index, QWidget* parent) {
    const ListedRow listed = listedRow(index);
    std::vector<int> widths;
    for (const Column& c : design_.columns)
        widths.push_back(c.width);
    widths.push_back(actionsWidthFor(design_.rowActionText != nullptr));
    auto* row = new ColumnRow(parent, widths, cellPad, colors["bg_tertiary"], frameRadius);
    row->followColumnsOf(header_);
    for (qsizetype i = 0; i < listed.cells.size(); ++i) {
        auto* label = new Label(row, listed.cells[i], arial_font(10), colors["text-primary"]);
        label->setElided(true);
        row->addCell(label);
    }
    auto* actions = new Frame(row);
    QHBoxLayout* buttons = hstack(actions);
    auto* edit =
        new Button(actions, "✏️ Edit", colors["accent_blue"], fixed_colors::BUTTON_TEXT);
    edit->setFixedWidth(buttonWidth);
    connect(edit, &QAbstractButton::clicked, this, [this, id = listed.id] {
        runReportingFailure(design_.editFailure, [&] { editRecord(id); });
    });
    place(buttons, edit, {}, Qt::AlignVCenter);
    buttons->addSpacing(buttonGap);
    if (design_.rowActionText) {
        auto* action = new Button(actions, design_.rowActionText, colors["accent_blue"],
                                  fixed_colors::BUTTON_TEXT);
        action->setFixedWidth(rowActionWidth);
        connect(action, &QAbstractButton::clicked, this, [this, id = listed.id] {
            runReportingFailure(design_.rowActionText, [&] { rowAction(id); });
        });
        place(buttons, action, {}, Qt::AlignVCenter);
        buttons->addSpacing(buttonGap);
    }
    auto* remove = new Button(actions, "Delete", colors["accent_red"], fixed_colors::BUTTON_TEXT);
    remove->setFixedWidth(buttonWidth);
    connect(remove, &QAbstractButton::clicked, this, [this, id = listed.id] {
        // Caught here already, so that the failure never unwinds through Qt's own frames.
        runReportingFailure(design_.deleteFailure, [&] { deleteRecord(id); });
    });
    place(buttons, remove, {}, Qt::AlignVCenter);
    buttons->addStretch(1);
    row->addCell(actions);
    return row;
}

void RecordListPage::rowAction(std::int64_t) {}

} // namespace corvanta
