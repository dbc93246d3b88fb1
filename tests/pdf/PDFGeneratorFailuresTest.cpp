// Failures before drawing, an unreadable logo, and the file appearing whole or not at all.

#include "ImageFixtures.h"
#include "PdfTestFixture.h"

#include "database/Fernet.h"
#include "pdf/PDFGenerator.h"

#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#if defined(__linux__)
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace corvanta::testing {
namespace {

// A directory iterator gives entries in no fixed order; sorting makes two listings comparable with
// ==.
std::vector<std::string> folderListing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The tests compare the failure's message, the earlier output file and the folder's listing, so a
// failed write must be both explained and without traces.
class PdfFailures : public PdfTest {
protected:
    // Runs the writer on the document and gives the failure's message ("" when none).
    std::string failureOf(std::int64_t document_id, const std::filesystem::path& output) {
        PDFGenerator generator(store.db());
        try {
            generator.generate_document_pdf(document_id, output);
        } catch (const std::runtime_error& e) {
            // Runtime errors alone become a message; an exception of another kind leaves this
            // helper and fails the test.
            return e.what();
        }
        return "";
    }
};

TEST_F(PdfFailures, FailuresLeaveAnExistingFileUntouchedAndNoFileBehind) {
    struct Case {
        const char* name;
        // The preparation is a function because it has to run inside the loop, after the rows and
        // the logo of the case before were cleared.
        std::function<std::int64_t()> prepare;
        std::string message;
    };
    const Case cases[] = {
        {"no document", [] { return std::int64_t{999}; }, "Document 999 not found"},
        {"customer deleted",
         [this] {
             const std::int64_t id = invoice({});
             // The document stays and keeps pointing to a customer that is gone.
             store.db().cursor().execute("DELETE FROM customers");
             return id;
         },
         "Customer for document INV-202403-0001 not found"},
        // Numbers are never given twice, even after the invoices before were deleted.
        {"no customer at all", [this] { return store.addDocument(0, {}); },
         "Customer for document INV-202403-0002 not found"},
        {"PIN from another key",
         [this] {
             const std::int64_t id = invoice({});
             // The token is well formed, but it was made with a fresh key, so its authentication
             // fails under the store's key.
             store.db().cursor().execute("UPDATE customers SET tax_pin = ?",
                                         {Fernet(Fernet::generateKey()).encrypt("P051")});
             return id;
         },
         "Tax PIN cannot be decrypted with the current key"},
        {"damaged logo",
         [this] {
             // The eight signature bytes are complete, so the file is taken for a PNG; the data
             // then ends after two more bytes.
             writeBytes(dir / "logo.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
             setting("logo_path", (dir / "logo.png").string());
             return invoice({});
         },
         "Logo " + (dir / "logo.png").string() + " cannot be drawn: PNG image cannot be decoded"},
        {"logo declaring 65500 x 65500 pixels",
         [this] {
             // The content is a JPEG although the name ends in .png. A flat grey value keeps the
             // file tiny while its header will claim 65500 x 65500, over four billion pixels.
             JpegRecipe tiny;
             tiny.sample = [](int, int, int) {
                 return 7u;
             };
             writeBytes(dir / "logo.png", declaringSize(encodeJpeg(tiny), 65500, 65500));
             setting("logo_path", (dir / "logo.png").string());
             return invoice({});
         },
         "Logo " + (dir / "logo.png").string() +
             " cannot be drawn: The image declares 65500 x 65500 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives a case, so rows left by the one before have to go. The numbering goes
        // on regardless, which is why a later case expects INV-202403-0002.
        store.db().cursor().execute("DELETE FROM invoices");
        store.db().cursor().execute("DELETE FROM customers");
        setting("logo_path", "");
        const std::filesystem::path output = dir / "kept.pdf";
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // the writer runs.
        std::ofstream(output) << "the earlier export";

        const std::int64_t id = c.prepare();
        // The listing is taken after the preparation, which may add logo.png; any difference later
        // comes from the writer.
        const std::vector<std::string> prepared = folderListing(dir.path());
        const std::string message = failureOf(id, output);

        // Only the beginning is compared, so an expected message may leave out the detail that
        // follows it.
        EXPECT_EQ(message.substr(0, c.message.size()), c.message) << message;
        EXPECT_EQ(readFile(output), "the earlier export");
        EXPECT_EQ(folderListing(dir.path()), prepared) << "no temporary file left";
        // Removing a file that does not exist is no error, so this also works for the cases that
        // wrote no logo.
        std::filesystem::remove(dir / "logo.png");
    }
}

// AddressSanitizer reserves terabytes of address space and stops the process when an
// allocation fails, so there the memory test cannot run.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANTA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC defines a macro for the sanitizer, while Clang answers __has_feature. That test stands in an
// #if of its own because a compiler without __has_feature could not parse the call.
#define CORVANTA_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__linux__) && !defined(CORVANTA_ADDRESS_SANITIZER)
// Caps the process's address space a little above what it uses now, for one scope.
class AddressSpaceCap {
public:
    // The headroom is added to the present size: 50,000 pages of 4,096 bytes are 204.8 MB, and
    // with 64 MiB on top the cap lies near 272 MB.
    explicit AddressSpaceCap(std::size_t headroom) {
        getrlimit(RLIMIT_AS, &saved_);
        std::size_t pages = 0;
        // The first number in statm is the process's whole virtual size, counted in pages; that is
        // the quantity RLIMIT_AS limits.
        std::ifstream("/proc/self/statm") >> pages;
        // Starting from a copy keeps the hard limit as it was, so the destructor may raise the
        // soft limit again without privileges.
        rlimit capped = saved_;
        capped.rlim_cur = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) + headroom;
        setrlimit(RLIMIT_AS, &capped);
    }
    ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &saved_); }
    // A copy would restore the saved limit at the end of its own scope, lifting the cap while the
    // first object still stands for it.
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit saved_{};
};

TEST_F(PdfFailures, RunningOutOfMemoryWhileDecodingMeansTheLogoCannotBeDrawn) {
    // A progressive JPEG is held whole as coefficients while it is decoded: declaring
    // 8000 x 8000 pixels asks for 192 MB, within what may be asked for.
    JpegRecipe progressive;
    progressive.progressive = true;
    progressive.sample = [](int, int, int) {
        return 50u;
    };
    writeBytes(dir / "big.jpg", declaringSize(encodeJpeg(progressive), 8000, 8000));
    // The invoice is stored before any cap is set, so the writer alone runs short of memory.
    const std::int64_t id = invoice({});

    setting("logo_path", (dir / "big.jpg").string());
    std::string logoFailure;
    {
        // 64 MiB is far below the 192 MB the picture asks for. The cap ends with this block,
        // before the assertions need memory of their own.
        const AddressSpaceCap cap(std::size_t{64} << 20);
        logoFailure = failureOf(id, dir / "logo.pdf");
    }
    // The logo has to be cleared first, since its failure would end the run before the stamp is
    // reached.
    setting("logo_path", "");
    setting("stamp_path", (dir / "big.jpg").string());
    std::string stampFailure;
    {
        const AddressSpaceCap cap(std::size_t{64} << 20);
        stampFailure = failureOf(id, dir / "stamp.pdf");
    }

    EXPECT_EQ(logoFailure, "Logo " + (dir / "big.jpg").string() +
                               " cannot be drawn: not enough memory to decode the picture");
    EXPECT_EQ(stampFailure, "") << "the stamp is left out";
    // The PDF must still be readable, only without a picture: a stamp that fails to decode does
    // not stop the document.
    EXPECT_TRUE(PdfInspector(dir / "stamp.pdf").imagePlacements().empty());
}
#endif

TEST_F(PdfFailures, ASuccessfulWriteReplacesTheEarlierFileWhole) {
    const std::filesystem::path output = dir / "export.pdf";
    std::ofstream(output) << "the earlier export";

    EXPECT_EQ(failureOf(invoice({}), output), "");

    EXPECT_EQ(readFile(output).substr(0, 5), "%PDF-");
    // Being parsed with its single page shows that nothing of the earlier text was left in the
    // file.
    EXPECT_EQ(PdfInspector(output).pageCount(), 1);
    // Besides the export, the folder holds the fixture's database and nothing else, so no
    // temporary file survived the replacement.
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"export.pdf", "store.db"}));
}

TEST_F(PdfFailures, AnUnwritableOutputFailsWithTheSystemsReason) {
    const std::int64_t id = invoice({});
    std::filesystem::create_directory(dir / "folder");
    // In the first case the parent folder does not exist; in the second a folder stands where the
    // file should go.
    const struct {
        std::filesystem::path output;
        const char* reason;
    } cases[] = {
        {dir / "missing" / "out.pdf", "No such file or directory"},
        {dir / "folder", "Is a directory"},
    };
    for (const auto& c : cases) {
        const std::string message = failureOf(id, c.output);

        // The message has to name the output path as well as the system's reason, since the path
        // is what a user can correct.
        EXPECT_NE(message.find("Cannot write " + c.output.string()), std::string::npos) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
    EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"folder", "store.db"}));
    // The folder given as output must not have received a file either, which the listing above
    // would not show.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
}

} // namespace
} // namespace corvanta::testing
