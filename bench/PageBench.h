#pragma once

// What the page benchmarks share: the area a page is built in, as large as the main
// window's content area, and painting a page the way the user sees it next.
//
//     PageHost host;
//     for (auto _ : state)
//         buildAndPaint<DashboardView>(host);

#include <QWidget>

namespace corvanta::bench {

class PageHost : public QWidget {
public:
    PageHost();
};

// Drops the widgets a refill let go of, then paints the page into an image.
void paint(QWidget& page);

// Builds a page in the host as the main window does, shows and paints it.
template <class Page> void buildAndPaint(QWidget& host) {
    Page page(&host);
    page.resize(host.size());
    page.show();
    paint(page);
}

} // namespace corvanta::bench
