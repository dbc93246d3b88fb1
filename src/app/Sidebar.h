#pragma once

#include "kit/Frame.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

class Button;
class Label;

// The navigation column: the product's name and one button per page. Ctrl+1 to Ctrl+6
// choose the pages in the buttons' order.
class Sidebar : public Frame {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const std::string& page_name)>;

    // (button text, page name), top to bottom.
    static const std::vector<std::pair<QString, std::string>>& buttons();

    Sidebar(QWidget* parent, OnSelect on_select);

    // Shows the named page as a button does: a page that fails while being built ends only
    // this action, with a line on standard error.
    void select(const std::string& page_name);

    // Fills the named page's button in the theme's selected shade and sets its text in bold;
    // the others get the theme's button colour back. The window calls it on every page
    // change, whether by click, shortcut or F5.
    void markCurrent(const std::string& page_name);
    // The button that shows the named page; nullptr for a name without one.
    Button* button(const std::string& page_name) const;

    Label* logo = nullptr;

signals:
    // A page was chosen with its Ctrl+digit key: a keyboard user goes on in the page.
    void chosenByKey();

protected:
    // The toolkit's own frame colour, taken at every paint so that it follows the mode.
    void paintEvent(QPaintEvent* event) override;

private:
    OnSelect on_select;
    std::vector<std::pair<std::string, Button*>> buttons_;
};

} // namespace corvanta
