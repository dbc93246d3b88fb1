/*
 * Dresses a QMessageBox with a style sheet and a painted icon, both taken from the current palette
 * when the box is built. The constructor leaves an OK box ready to run; askYesNo() replaces its
 * button, sets the default and escape answers, and blocks until the user has chosen.
 */
#include "kit/MessageBox.h"

#include "kit/Appearance.h"
#include "kit/Palette.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace corvanta {

namespace {

struct Mark {
    const char* glyph;
    const char* color;
};

// The second member is a palette key, not a colour; flatMark() looks it up. Info leaves the switch
// and shares the final return, which also gives the function a value for any other input.
Mark markOf(MessageBox::Kind kind) {
    switch (kind) {
    case MessageBox::Kind::Warning:
        return {"!", "accent_orange"};
    case MessageBox::Kind::Error:
        return {"!", "accent_red"};
    case MessageBox::Kind::Question:
        return {"?", "accent_blue"};
    case MessageBox::Kind::Info:
        break;
    }
    return {"i", "accent_blue"};
}

// A filled circle with one white glyph: flat, like the pages, instead of the desktop's
// shaded stock icons.
QPixmap flatMark(MessageBox::Kind kind, const Palette& colors) {
    constexpr int side = 32;
    const Mark mark = markOf(kind);
    const qreal ratio = qApp->devicePixelRatio();
    // The pixmap is allocated in device pixels but drawn in logical ones. At a ratio of 2 it holds
    // 64 by 64 pixels, while the painter below still works in a 32 by 32 square, so the mark stays
    // sharp.
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(colors[mark.color]));
    painter.drawEllipse(QRectF(0, 0, side, side));
    // The circle was drawn without a pen, and text needs one to appear.
    painter.setPen(QColor(fixed_colors::BUTTON_TEXT));
    painter.setFont(arial_font(16, true));
    painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString::fromLatin1(mark.glyph));
    return pixmap;
}

QString boxStyle(const Palette& c) {
    // A number may occur several times: %3 is both fill and border, so the 2 px border is unseen
    // until focus recolours it, and the button keeps its size. The :focus rule stands last so that
    // it wins over :default, which is equally specific.
    return QString(R"(
        QMessageBox { background-color: %1; }
        QMessageBox QLabel { color: %2; }
        QMessageBox QPushButton {
            background-color: %3; color: %2; border: 2px solid %3; border-radius: 6px;
            padding: 4px 16px; min-width: 64px; min-height: 18px;
        }
        QMessageBox QPushButton:hover { background-color: %4; border-color: %4; }
        QMessageBox QPushButton:default { background-color: %5; border-color: %5; color: %6; }
        QMessageBox QPushButton:default:hover { background-color: %7; border-color: %7; }
        QMessageBox QPushButton:focus { border-color: %2; }
    )")
        .arg(c["bg_secondary"], c["text-primary"], c["bg_tertiary"], c["border_color"],
             c["accent_blue"], fixed_colors::BUTTON_TEXT, fixed_colors::MENU_HOVER);
}

} // namespace

MessageBox::MessageBox(QWidget* parent, Kind kind, const QString& title, const QString& text)
    : QMessageBox(parent) {
    const Palette& colors = get_current_colors();
    setWindowTitle(title);
    setTextFormat(Qt::PlainText);
    setText(text);
    setStyleSheet(boxStyle(colors));
    setIconPixmap(flatMark(kind, colors));
    setButtons(Ok);
}

void MessageBox::setButtons(StandardButtons buttons) {
    // This creates the buttons that the loop then visits, so it must come first.
    setStandardButtons(buttons);
    for (QAbstractButton* button : this->buttons()) {
        button->setIcon(QIcon());
        button->setCursor(Qt::PointingHandCursor);
    }
}

bool MessageBox::askYesNo(QWidget* parent, const QString& title, const QString& text) {
    MessageBox box(parent, Kind::Question, title, text);
    box.setButtons(Yes | No);
    // The default and escape buttons are looked up among those present, so both calls have to
    // follow setButtons().
    box.setDefaultButton(No);
    box.setEscapeButton(No);
    return box.exec() == Yes;
}

} // namespace corvanta
