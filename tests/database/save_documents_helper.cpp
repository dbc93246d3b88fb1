// Saves documents into a database file from a process of its own, so that a test can run two
// at the same moment. Arguments: data directory, database file, number of documents, and the
// moment to begin as milliseconds since the epoch. Prints one line per save: the document
// number, or "failed: " and the failure. Exits with 1 when any save failed.

#include "database/DatabaseManager.h"
#include "database/StoreContext.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: save_documents_helper DATA_DIR DB_FILE COUNT START_MS\n";
        return 2;
    }
    std::ostringstream quiet; // the store's progress lines are not this program's output
    std::streambuf* out = std::cout.rdbuf(quiet.rdbuf());
    corvanta::StoreContext::setUp(argv[1]);
    corvanta::DatabaseManager db{std::filesystem::path(argv[2])};
    std::cout.rdbuf(out);

    const int count = std::stoi(argv[3]);
    const std::chrono::system_clock::time_point start{
        std::chrono::milliseconds(std::stoll(argv[4]))};
    std::this_thread::sleep_until(start);

    bool allSaved = true;
    for (int i = 0; i < count; ++i) {
        // A pause between saves lets the other process's saves fall between this one's.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        try {
            std::cout << db.create_document(std::nullopt, {{"Item", 1, 2, 2}}, 16, 0) << '\n';
        } catch (const std::exception& e) {
            std::cout << "failed: " << e.what() << '\n';
            allSaved = false;
        }
    }
    return allSaved ? 0 : 1;
}
