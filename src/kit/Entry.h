#pragma once

// A single-line text entry. Its placeholder is only drawn: text() of an entry showing its
// placeholder is empty.
//
//     auto* qty = new Entry(row, "Qty");
//     qty->setFixedWidth(80);
//     qty->setColors(colors["input_bg"], colors["text-primary"]);
//     std::string typed = qty->get();

#include <QLineEdit>

#include <string>

namespace corvanta {

class Entry : public QLineEdit {
    Q_OBJECT
public:
    explicit Entry(QWidget* parent, const QString& placeholder = {});

    // Empty texts keep the theme's colour.
    virtual void setColors(const QString& background, const QString& text);
    QString backgroundColor() const;
    QString textColor() const;

    // The typed text as UTF-8.
    std::string get() const;
    void set(const std::string& text);
};

} // namespace corvanta
