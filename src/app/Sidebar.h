#pragma once

#include "kit/Frame.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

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

    Label* logo = nullptr;

protected:
    // The toolkit's own frame colour, taken at every paint so that it follows the mode.
    void paintEvent(QPaintEvent* event) override;

private:
    OnSelect on_select;
};

} // namespace corvanta
