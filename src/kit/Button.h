#pragma once

// A push button with rounded corners, painted by hand so that lists of rows stay fast.
//
//     auto* save = new Button(page, "Save", colors["accent_green"], fixed_colors::BUTTON_TEXT);
//     save->setFixedWidth(100);
//     connect(save, &QAbstractButton::clicked, page, [page] { page->save(); });
//
// Without a fill the button takes the blue theme's colours and follows the appearance mode;
// Button::TRANSPARENT gives a button with no fill at all (a cancel button, say).
//
// A text that starts with an emoji and a space ("📊 Dashboard") shows the emoji as an icon at
// the text's own height, beside the rest of the text.
//
// Every button takes the keyboard focus (Tab, or a click); Space and Enter press the
// focused button, and a ring in its text colour shows that focus while it came from the
// keyboard.

#include "kit/Appearance.h"

#include <QAbstractButton>
#include <QColor>

class QPainter;

namespace corvanta {

class Button : public QAbstractButton {
    Q_OBJECT
public:
    static inline const QString TRANSPARENT = "transparent";

    explicit Button(QWidget* parent, const QString& text = {}, const QString& fill = {},
                    const QString& textColor = {});

    // Empty: the theme's button colour.
    void setFillColor(const QString& color);
    // Empty: derived from the fill.
    void setHoverColor(const QString& color);
    void setTextColor(const QString& color);
    void setCornerRadius(int radius);

    QString fillColor() const;
    QString textColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The focus ring over the body, when the keyboard put the focus here.
    void paintFocusRing(QPainter& painter) const;

    // The colour the body is painted in now (hover included); invalid for none.
    QColor currentFill() const;
    QColor currentTextColor() const;
    int cornerRadius() const { return radius_; }

private:
    void paintIconAndText(QPainter& painter, const QString& icon, const QString& label);

    QString fill_;
    QString hover_;
    QString text_;
    int radius_ = 6;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

} // namespace corvanta
