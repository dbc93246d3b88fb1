#pragma once

// What a page may ask of the window that shows it, without knowing the window's class:
//
//     if (auto* host = dynamic_cast<PageHost*>(window()))
//         host->refresh_current_page();

#include <string>

namespace corvanta {

class PageHost {
public:
    virtual ~PageHost() = default;
    // Destroys the page on show and builds the named one in its place.
    virtual void show_page(const std::string& page_name) = 0;
    // Builds the page on show again, with the colours of the current appearance mode.
    virtual void refresh_current_page() = 0;
};

} // namespace corvanta
