#include "StoreFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace corvanta {
namespace {

using testing::StoreFixture;

// One run of the helper program, started at once and read to its end by finish().
class SavingProcess {
public:
    explicit SavingProcess(const std::string& command)
        : pipe_(popen(command.c_str(), "r")) {}
    ~SavingProcess() {
        if (pipe_)
            pclose(pipe_);
    }
    SavingProcess(const SavingProcess&) = delete;
    SavingProcess& operator=(const SavingProcess&) = delete;

    bool started() const { return pipe_ != nullptr; }

    // Its output lines; `exitStatus` is its exit status.
    std::vector<std::string> finish(int& exitStatus) {
        std::vector<std::string> lines;
        std::string line;
        for (int c; (c = std::fgetc(pipe_)) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        const int status = pclose(pipe_);
        pipe_ = nullptr;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return lines;
    }

private:
    FILE* pipe_;
};

std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

using ConcurrentSavesTest = StoreFixture;

// Two copies of the program open on the same data, saving at the same moment: every save
// succeeds, no number is given twice nor left out between them, and the figures both kept
// agree with the documents.
TEST_F(ConcurrentSavesTest, TwoProcessesSavingAtOnceAllSucceedWithDistinctNumbers) {
    constexpr int perProcess = 150;
    store(); // the tables exist before either process opens the file
    const auto start = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::system_clock::now().time_since_epoch()) +
                       std::chrono::milliseconds(500);
    const std::string command = quoted(SAVE_DOCUMENTS_HELPER) + " " + quoted(dir / "data") + " " +
                                quoted(dbPath()) + " " + std::to_string(perProcess) + " " +
                                std::to_string(start.count());
    SavingProcess first(command);
    SavingProcess second(command);
    ASSERT_TRUE(first.started() && second.started());

    std::set<std::string> numbers;
    for (SavingProcess* process : {&first, &second}) {
        int exitStatus = -1;
        const std::vector<std::string> lines = process->finish(exitStatus);
        EXPECT_EQ(exitStatus, 0);
        EXPECT_EQ(lines.size(), std::size_t{perProcess});
        for (const std::string& line : lines) {
            EXPECT_THAT(line, ::testing::MatchesRegex("INV-[0-9]{6}-[0-9]{4}"));
            numbers.insert(line);
        }
    }
    EXPECT_EQ(numbers.size(), std::size_t{2 * perProcess});
    std::set<int> counts;
    for (const std::string& number : numbers)
        counts.insert(std::stoi(number.substr(number.rfind('-') + 1)));
    EXPECT_EQ(*counts.begin(), 1);
    EXPECT_EQ(*counts.rbegin(), 2 * perProcess);
    EXPECT_THAT(store().check_figures(), ::testing::IsEmpty());
    EXPECT_EQ(toInt(query("SELECT COUNT(*) FROM invoices")[0][0]), 2 * perProcess);
    EXPECT_EQ(toInt(query("SELECT COUNT(*) FROM invoice_items")[0][0]), 2 * perProcess);
}

} // namespace
} // namespace corvanta
