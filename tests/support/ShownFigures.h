#pragma once

#include <string>
#include <vector>

namespace corvanta {
class DatabaseManager;
}

namespace corvanta::testing {

// Every figure the dashboard and the reports page show, as text, in one order.
struct FigureTexts {
    std::vector<std::string> lines;
    void add(const std::string& name, const std::string& value);
};

// The figures as the store hands them to the pages, amounts as money text, with the monthly
// sales of the last `months` months.
FigureTexts shownFigures(DatabaseManager& db, int months);

} // namespace corvanta::testing
