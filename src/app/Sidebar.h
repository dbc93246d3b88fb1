#pragma once

#include "kit/Frame.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace corvanta {

class Label;

// The navigation column: the product's name and one button per page.
class Sidebar : public Frame {
    Q_OBJECT
public:
    using OnSelect = std::function<void(const std::string& page_name)>;

    // (button text, page name), top to bottom.
    static const std::vector<std::pair<QString, std::string>>& buttons();

    Sidebar(QWidget* parent, OnSelect on_select);

    Label* logo = nullptr;

protected:
    // The toolkit's own frame colour, taken at every paint so that it follows the mode.
    void paintEvent(QPaintEvent* event) override;

private:
    void select(const std::string& page_name);

    OnSelect on_select;
};

} // namespace corvanta
