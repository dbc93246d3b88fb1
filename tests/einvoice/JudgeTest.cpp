// Every document of the export table, in both syntaxes, through the standard's own rules
// (../shared/tools/einvoice-check): no file may fail a fatal rule.

#include "ExportCases.h"

#include "common/PathText.h"

#include <gmock/gmock.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace corvanta::testing {
namespace {

// status is the checker's exit code, or -1 if it could not be started or did not exit normally, so
// a run that failed to happen cannot pass for 0.
struct JudgeRun {
    int status = -1;
    std::string output;
};

JudgeRun runJudge(const std::vector<std::filesystem::path>& files) {
    // The macro is a string literal, joined to the quotes at compile time. The quotes keep a path
    // with spaces in one piece for the shell; the paths themselves must hold no single quote.
    std::string command = "'" CORVANTA_EINVOICE_CHECK "'";
    for (const auto& file : files)
        command += " '" + utf8Text(file) + "'";
    command += " 2>&1";
    JudgeRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    // A line longer than the buffer arrives in pieces, which the appending joins again.
    while (std::fgets(buffer.data(), buffer.size(), pipe))
        run.output += buffer.data();
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class Judge : public EInvoiceFixture, public ::testing::WithParamInterface<einvoice::Syntax> {};

TEST_P(Judge, EveryExportedDocumentPassesTheStandardsRules) {
    ASSERT_TRUE(std::filesystem::exists(CORVANTA_EINVOICE_CHECK))
        << "the judge is missing: " << CORVANTA_EINVOICE_CHECK;
    std::vector<std::filesystem::path> files;
    for (const ExportCase& c : exportCases()) {
        einvoice::ExportOptions options = c.options;
        options.syntax = GetParam();
        const auto path = dir / (c.name + ".xml");
        const auto result =
            einvoice::exportEInvoice(store(), addDocument(c.document), options, path);
        ASSERT_TRUE(result.ok()) << c.name << ": " << result.message();
        files.push_back(path);
    }
    const JudgeRun run = runJudge(files);

    // Exit code 2 means the checker could not run and skips the test. A status of -1 goes on and
    // fails below.
    if (run.status == 2)
        GTEST_SKIP() << "the judge cannot run here (java and Saxon-HE cannot be installed): "
                     << run.output;
    // Each file must be named as ok, so one that the checker passed over fails even with exit code
    // 0.
    for (const auto& file : files)
        EXPECT_THAT(run.output, ::testing::HasSubstr(utf8Text(file) + ": ok")) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
}

INSTANTIATE_TEST_SUITE_P(BothSyntaxes, Judge,
                         ::testing::Values(einvoice::Syntax::Cii, einvoice::Syntax::Ubl),
                         [](const auto& info) { return syntaxName(info.param); });

} // namespace
} // namespace corvanta::testing
