#pragma once

// An editable combo box: the user may type any text or pick one of the values. Only a pick
// from the list emits picked(); typing does not.
//
//     auto* customers = new ComboBox(page, names);
//     connect(customers, &ComboBox::picked, page, [page](const QString& n) { ... });
//     std::string chosen = customers->get();

#include <QComboBox>
#include <QStringList>

#include <string>

namespace corvanta {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent, const QStringList& values = {});

    // Replaces the list; the typed text stays.
    void setValues(const QStringList& values);
    QStringList values() const;

    virtual void setColors(const QString& background, const QString& text);
    QString backgroundColor() const;
    QString textColor() const;

    std::string get() const;
    void set(const QString& text);

signals:
    void picked(const QString& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace corvanta
