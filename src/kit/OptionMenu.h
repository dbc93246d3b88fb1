#pragma once

// A button that shows a text variable and, when pressed, a menu of values to pick from.
// Picking sets the variable and then calls the command with the picked value.
//
//     auto* type = new TextVariable("Invoice", page);
//     auto* menu = new OptionMenu(page, {"Invoice", "Receipt"}, type,
//                                 [page](const QString& v) { page->onTypeChange(v); });
//     menu->setColors(colors["accent_blue"], fixed_colors::BUTTON_TEXT);
//     menu->setButtonHoverColor(fixed_colors::MENU_HOVER);

#include "kit/Button.h"
#include "kit/TextVariable.h"

#include <QStringList>

#include <functional>

namespace corvanta {

class OptionMenu : public Button {
    Q_OBJECT
public:
    using Command = std::function<void(const QString&)>;

    OptionMenu(QWidget* parent, const QStringList& values, TextVariable* variable,
               Command command = {});

    void setValues(const QStringList& values);
    const QStringList& values() const { return values_; }
    TextVariable* variable() const { return variable_; }

    // Body and text colours.
    virtual void setColors(const QString& fill, const QString& text);
    // The arrow part at the right; empty follows the body.
    void setButtonColor(const QString& color);
    void setButtonHoverColor(const QString& color);

    // Does what a pick from the menu does.
    void pick(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showMenu();

    QStringList values_;
    TextVariable* variable_;
    Command command_;
    QString buttonColor_;
    QString buttonHover_;
};

} // namespace corvanta
