#include "kit/Placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace corvanta {

namespace {
template <class Box> Box* bareLayout(QWidget* parent) {
    auto* box = new Box(parent);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    return box;
}

// A cell of its own gives the widget its padding without a wrapper widget.
QBoxLayout* paddedCell(QWidget* widget, Pad pad, Qt::Alignment align) {
    auto* cell = new QVBoxLayout;
    cell->setContentsMargins(pad.left, pad.top, pad.right, pad.bottom);
    cell->setSpacing(0);
    cell->addWidget(widget, 0, align);
    return cell;
}
} // namespace

QVBoxLayout* vstack(QWidget* parent) {
    return bareLayout<QVBoxLayout>(parent);
}

QHBoxLayout* hstack(QWidget* parent) {
    return bareLayout<QHBoxLayout>(parent);
}

QGridLayout* grid(QWidget* parent) {
    return bareLayout<QGridLayout>(parent);
}

void place(QBoxLayout* box, QWidget* widget, Pad pad, Qt::Alignment align, int stretch) {
    box->addLayout(paddedCell(widget, pad, align), stretch);
}

void place(QGridLayout* grid, QWidget* widget, int row, int column, Pad pad, Qt::Alignment align) {
    grid->addLayout(paddedCell(widget, pad, align), row, column);
}

void clip_to_width(QWidget* widget) {
    widget->setSizePolicy(QSizePolicy::Ignored, widget->sizePolicy().verticalPolicy());
}

void destroy_children(QWidget* parent) {
    // Detached at once and deleted once control is back in the event loop: the button whose
    // handler refills a list is often one of the children going.
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    // The padded cells that held them are empty now; drop them too.
    if (QLayout* layout = parent->layout()) {
        while (QLayoutItem* item = layout->takeAt(0))
            delete item;
    }
}

void destroy_placed(QWidget* widget) {
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout()) {
        QLayout* layout = parent->layout();
        for (int i = 0; i < layout->count(); ++i) {
            QLayout* cell = layout->itemAt(i)->layout();
            if (cell && cell->indexOf(widget) >= 0) {
                delete layout->takeAt(i);
                break;
            }
        }
    }
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QSize screen_size() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

void after(int ms, QObject* context, std::function<void()> action) {
    QTimer::singleShot(ms, context, std::move(action));
}

} // namespace corvanta
