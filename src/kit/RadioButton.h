#pragma once

// One choice of several that share a text variable: it is checked while the variable holds
// its value, and pressing it sets the variable to that value.
//
//     auto* status = new TextVariable("Unpaid", dialog);
//     new RadioButton(dialog, "✅ Paid", status, "Paid", colors["accent_green"]);
//
// It takes the keyboard focus like the kit's buttons; Space picks it.

#include "kit/TextVariable.h"

#include <QAbstractButton>

namespace corvanta {

class RadioButton : public QAbstractButton {
    Q_OBJECT
public:
    RadioButton(QWidget* parent, const QString& text, TextVariable* variable, const QString& value,
                const QString& fill = {});

    const QString& value() const { return value_; }
    void setFillColor(const QString& color);
    void setTextColor(const QString& color);
    QString fillColor() const;
    QString textColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    TextVariable* variable_;
    QString value_;
    QString fill_;
    QString text_;
    bool keyboardFocus_ = false;
};

} // namespace corvanta
