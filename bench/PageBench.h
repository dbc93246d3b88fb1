#pragma once

// What the page benchmarks share: the area a page is built in, as large as the main
// window's content area, and painting a page the way the user sees it next.
//
//     PageHost host;
//     for (auto _ : state)
//         buildAndPaint<DashboardView>(host);

#include <QString>
#include <QWidget>

#include <memory>

class QAbstractButton;

namespace corvanta::bench {

class PageHost : public QWidget {
public:
    PageHost();
};

// The page's button that shows `text`, for the benchmarks that press it as the user would;
// none when the page has no such button.
QAbstractButton* buttonWithText(const QWidget& page, const QString& text);

// Drops the widgets a refill let go of, then paints the page into an image.
void paint(QWidget& page);

// What the event loop does before the user sees the result: every posted event (layout
// requests, queued shows, deferred deletes) is delivered, then the page is painted. Left
// waiting, they would pile up over the rounds and make each later deletion search a longer
// queue.
void settleAndPaint(QWidget& page);

// A key press delivered to the widget as the keyboard would, with the text it types.
void pressKey(QWidget* target, Qt::Key key, const QString& text);

// Sizes a page built in the host to it and shows it, as the main window does.
inline void fitAndShow(QWidget& page, const QWidget& host) {
    page.resize(host.size());
    page.show();
}

// Builds a page in the host as the main window does, shows and paints it.
template <class Page> void buildAndPaint(QWidget& host) {
    Page page(&host);
    fitAndShow(page, host);
    paint(page);
}

// The same for pages whose building posts events: they are delivered before painting.
template <class Page> void buildSettleAndPaint(QWidget& host) {
    Page page(&host);
    fitAndShow(page, host);
    settleAndPaint(page);
}

// A page built once in a host of its own, shown and painted with firstPaint, for
// benchmarks that time what is done on a page already on screen.
template <class Page> struct ShownPage {
    PageHost host;
    std::unique_ptr<Page> page;

    explicit ShownPage(void (*firstPaint)(QWidget&) = paint)
        : page(std::make_unique<Page>(&host)) {
        fitAndShow(*page, host);
        firstPaint(*page);
    }
};

// The same for pages whose first paint delivers what building them posted.
template <class Page> struct SettledPage : ShownPage<Page> {
    SettledPage()
        : ShownPage<Page>(settleAndPaint) {}
};

} // namespace corvanta::bench
