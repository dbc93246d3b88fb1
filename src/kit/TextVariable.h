#pragma once

// A text value that several widgets share: an option menu shows it, radio buttons of one
// choice compare against it. Setting it updates every widget bound to it.
//
//     auto* docType = new TextVariable("Invoice", page);
//     new OptionMenu(page, {"Invoice", "Receipt"}, docType);
//     docType->set("Receipt");

#include <QObject>
#include <QString>

namespace corvanta {

class TextVariable : public QObject {
    Q_OBJECT
public:
    explicit TextVariable(const QString& value = {}, QObject* parent = nullptr);

    const QString& get() const { return value_; }
    void set(const QString& value);

signals:
    void changed(const QString& value);

private:
    QString value_;
};

} // namespace corvanta
