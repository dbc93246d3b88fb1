/*
 * An editable combo box over a string list model that is either its own or shared with other
 * boxes. values_ points to the box's own model and is null while a shared one is in use, which
 * tells setValues() whether it may change the model in place. Picks by the user are passed on as
 * picked(), while set() only changes the text.
 */
#include "kit/ComboBox.h"

#include "kit/Appearance.h"
#include "kit/ScrollBarStyle.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QStringListModel>

namespace corvanta {

ComboBox::ComboBox(QWidget* parent, const QStringList& values)
    : QComboBox(parent)
    , values_(new QStringListModel(values, this)) {
    // Has to come before the uses of lineEdit() below, which is null until the box is editable.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setFont(arial_font(10));
    setMinimumHeight(28);
    setModel(values_);
    if (auto* list = qobject_cast<QListView*>(view()))
        list->setUniformItemSizes(true);
    // Sized by a count of characters rather than by measuring every value.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
    ScrollBarStyle::apply(view()->verticalScrollBar());
    // Enter in the text would otherwise count as a pick of a matching value.
    lineEdit()->installEventFilter(this);
    connect(this, &QComboBox::textActivated, this, &ComboBox::picked);
}

bool ComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QComboBox::eventFilter(watched, event);
}

void ComboBox::setValues(const QStringList& values) {
    // Replacing the values changes the current item and with it the text, so what was typed is put
    // back afterwards.
    QString typed = currentText();
    if (values_ && model() == values_)
        values_->setStringList(values);
    else
        setModel(values_ = new QStringListModel(values, this));
    setEditText(typed);
}

void ComboBox::shareValues(QStringListModel* model) {
    QString typed = currentText();
    setModel(model); // deletes the box's own model
    // The old model is gone, so the pointer must not be kept.
    values_ = nullptr;
    setEditText(typed);
}

QStringList ComboBox::values() const {
    QStringList result;
    // Reads through the box rather than values_, so it works for a shared model too.
    for (int i = 0; i < count(); ++i)
        result << itemText(i);
    return result;
}

void ComboBox::setColors(const QString& background, const QString& text) {
    QPalette p = palette();
    for (auto role : {QPalette::Base, QPalette::Button})
        p.setColor(role, QColor(background));
    for (auto role : {QPalette::Text, QPalette::ButtonText})
        p.setColor(role, QColor(text));
    setPalette(p);
    // The line edit is a widget of its own and is given the same colours directly.
    lineEdit()->setPalette(p);
}

QString ComboBox::backgroundColor() const {
    // Read back from the palette as #rrggbb in lower case, so "#FFF" comes back as "#ffffff".
    return palette().color(QPalette::Base).name();
}

QString ComboBox::textColor() const {
    return palette().color(QPalette::Text).name();
}

std::string ComboBox::get() const {
    return currentText().toStdString();
}

void ComboBox::set(const QString& text) {
    setEditText(text);
}

} // namespace corvanta
