#pragma once

// An editable combo box: the user may type any text or pick one of the values. Only a pick
// from the list emits picked(); typing does not.
//
//     auto* customers = new ComboBox(page, names);
//     connect(customers, &ComboBox::picked, page, [page](const QString& n) { ... });
//     std::string chosen = customers->get();
//
// The values live in a string list model and the list shows rows of one height, so that a
// box of ten thousand values fills and opens at once. Boxes that list the same values can
// share one model:
//
//     auto* products = new QStringListModel(keys, page);
//     rowBox->shareValues(products);

#include <QComboBox>
#include <QStringList>

class QStringListModel;

#include <string>

namespace corvanta {

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent, const QStringList& values = {});

    // Replaces the list; the typed text stays.
    void setValues(const QStringList& values);
    // Lists the model's values from now on; the box does not own the model.
    void shareValues(QStringListModel* model);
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

private:
    QStringListModel* values_;
};

} // namespace corvanta
