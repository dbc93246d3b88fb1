/*
 * Lets a benchmark drive a page without a running event loop: it finds a button, sends a key,
 * delivers waiting events and renders the page to an image.
 */
#include "PageBench.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QKeyEvent>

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
    // Layout requests come first so that the picture shows their result; paint then delivers the
    // deferred deletes, including those posted here.
    QCoreApplication::sendPostedEvents();
    paint(page);
}

void pressKey(QWidget* target, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // Handled before the call returns, so the event can live on the stack.
    QCoreApplication::sendEvent(target, &press);
}

} // namespace corvanta::bench
