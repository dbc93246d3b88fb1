#pragma once

// A message box or yes/no question in the pages' own look: the palette's colours, flat
// buttons without icons and a flat mark of its kind in an accent colour, in both
// appearance modes. Title and text show exactly as given (never read as markup).
//
//     MessageBox box(window, MessageBox::Kind::Error, "Error", "Price must be a number");
//     box.exec();
//
//     // Every question of this program deletes, resets or replaces data: No is the
//     // default, so a stray Enter keeps the data; Y still answers Yes.
//     bool yes = MessageBox::askYesNo(window, "Confirm", "Are you sure ...?");

#include <QMessageBox>

namespace corvanta {

class MessageBox : public QMessageBox {
    Q_OBJECT
public:
    enum class Kind { Info, Warning, Error, Question };

    // An "OK" box; a question gets its buttons from askYesNo.
    MessageBox(QWidget* parent, Kind kind, const QString& title, const QString& text);

    // Yes and No with No the default: Enter, Escape and the close button answer No.
    static bool askYesNo(QWidget* parent, const QString& title, const QString& text);

    // Sets the buttons and drops the icons the desktop may put on them.
    void setButtons(StandardButtons buttons);
};

} // namespace corvanta
