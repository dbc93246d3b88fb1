#include "PageBench.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>

namespace corvanta::bench {

PageHost::PageHost() {
    resize(1000, 660);
    show();
}

QAbstractButton* buttonWithText(const QWidget& page, const QString& text) {
    for (QAbstractButton* b : page.findChildren<QAbstractButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void paint(QWidget& page) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QImage picture = page.grab().toImage();
    benchmark::DoNotOptimize(picture.constBits());
}

void settleAndPaint(QWidget& page) {
    QCoreApplication::sendPostedEvents();
    paint(page);
}

} // namespace corvanta::bench
