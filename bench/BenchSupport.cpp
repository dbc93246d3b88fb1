#include "BenchSupport.h"

#include "database/StoreContext.h"
#include "support/CaptureStdout.h"

namespace corvanta::bench {

StoreFolders::StoreFolders(Fill fill)
    : fill_(std::move(fill)) {}

void StoreFolders::use(std::int64_t size) {
    testing::CaptureStdout quiet;
    auto& folder = folders_[size];
    const bool fresh = !folder;
    if (fresh)
        folder = std::make_unique<testing::TempDir>();
    StoreContext::setUp(*folder / "Corvanta");
    if (fresh) {
        DatabaseManager db;
        fill_(db, size);
    }
}

} // namespace corvanta::bench
