// A scrollable list of N rows (a frame with three labels and a button) built and painted,
// for N = 100, 1,000 and 10,000. Goal: under 100 ms at 10,000 rows and under three times
// the 100-row time.

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Palette.h"
#include "kit/Placement.h"
#include "kit/RowList.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

using namespace corvanta;

QWidget* makeRow(int index, QWidget* parent) {
    const Palette& colors = get_current_colors();
    auto* row = new Frame(parent, colors["bg_tertiary"]);
    QHBoxLayout* cells = hstack(row);
    for (int column = 0; column < 3; ++column) {
        auto* label = new Label(row, QString("Customer %1 / %2").arg(index).arg(column),
                                arial_font(10), colors["text-primary"]);
        label->setFixedWidth(150);
        place(cells, label, Pad::xy(10, 0), Qt::AlignVCenter);
    }
    auto* remove = new Button(row, "Delete", colors["accent_red"], fixed_colors::BUTTON_TEXT);
    remove->setFixedWidth(80);
    place(cells, remove, Pad::xy(10, 0), Qt::AlignVCenter);
    cells->addStretch(1);
    return row;
}

void BM_ListBuildAndPaint(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        RowList list(nullptr, 50, Pad::xy(0, 2), get_current_colors()["bg_secondary"]);
        list.setRowFactory(makeRow);
        list.resize(800, 400);
        list.setRowCount(rows);
        list.show();
        QImage picture = list.grab().toImage();
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.SetLabel(std::to_string(rows) + " rows");
}
BENCHMARK(BM_ListBuildAndPaint)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
