/*
 * Looks a page name up in the registry, builds the page and reports as a gtest result whether it
 * is a View, with a separate message for an unknown name.
 */
#pragma once

#include "app/PageRegistry.h"
#include "support/CaptureStdout.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>

namespace corvanta::testing {

// Whether the main window builds a View for the page name.
template <class View>::testing::AssertionResult buildsPage(const std::string& name) {
    const PageRegistry::Factory* factory = PageRegistry::pages().find(name);
    if (!factory)
        return ::testing::AssertionFailure() << "no page is named " << name;
    // Declared before the page, so it is destroyed after it and what the page prints on closing is
    // captured too.
    CaptureStdout quiet;
    std::unique_ptr<QWidget> page((*factory)(nullptr));
    if (!dynamic_cast<View*>(page.get()))
        return ::testing::AssertionFailure() << name << " builds another page";
    return ::testing::AssertionSuccess();
}

} // namespace corvanta::testing
