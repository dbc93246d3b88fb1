/*
 * Checks that data compressed in separate blocks joins into one valid raw DEFLATE stream. A helper
 * cuts sample data into blocks, hands each the bytes before it as a window, and joins the outputs
 * and checksums in order. The result is inflated with zlib and compared with the input, and its
 * CRC-32 with one taken over the whole data. Two more tests measure against plain zlib at level 6:
 * one block must match it byte for byte, and many blocks must stay close to its size.
 */
#include "backup/DeflateBlock.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace corvanta {
namespace {

using Bytes = std::vector<unsigned char>;

// Wordy text with stretches of noise, like a database with now and then an image in it.
Bytes sampleData(std::size_t size) {
    static const char* const words[] = {"invoice ", "Consulting ", "paper ",   "toner ",
                                        "42 ",      "Jane Doe ",   "Main St ", "KES950.00 "};
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(11);
    Bytes data;
    while (data.size() < size) {
        if (random() % 8 == 0)
            for (int i = 0; i < 300; ++i)
                data.push_back(static_cast<unsigned char>(random()));
        const std::string word = words[random() % 8];
        data.insert(data.end(), word.begin(), word.end());
    }
    data.resize(size);
    return data;
}

// Compresses `data` the way the backup does: blocks of `blockBytes`, each primed with the
// window before it; returns the joined stream and the combined CRC-32.
std::pair<Bytes, uLong> deflateInBlocks(const Bytes& data, std::size_t blockBytes) {
    Bytes stream;
    uLong crc = crc32(0, nullptr, 0);
    std::size_t start = 0;
    // A do-while, so that empty data still gets one block, marked as final; a stream without a
    // final block would not be complete.
    do {
        const std::size_t length = std::min(blockBytes, data.size() - start);
        // With DEFLATE's window of 32768 bytes, the block at 40000 is primed with bytes 7232 to
        // 39999, which span several blocks of 10000. A block at 10000 gets just the 10000 bytes
        // there are.
        const std::size_t windowStart = start > DEFLATE_WINDOW ? start - DEFLATE_WINDOW : 0;
        const std::span<const unsigned char> all(data);
        DeflatedBlock block =
            deflateBlock(all.subspan(windowStart, start - windowStart), all.subspan(start, length),
                         start + length == data.size());
        EXPECT_EQ(block.length, length);
        stream.insert(stream.end(), block.data.begin(), block.data.end());
        // crc32_combine needs the uncompressed length of the second part, not the size of its
        // compressed data.
        crc = crc32_combine(crc, block.crc, static_cast<z_off_t>(block.length));
        start += length;
    } while (start < data.size());
    return {stream, crc};
}

// Inflates a raw DEFLATE stream, which must end exactly where its final block does.
Bytes inflateRaw(const Bytes& stream, std::size_t expectedSize) {
    z_stream z{};
    // Negative window bits mean raw DEFLATE, with no zlib header or trailer around it.
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    // The spare byte lets output that is too long show up as a wrong size, and gives zlib a real
    // buffer when the expected size is 0.
    Bytes out(expectedSize + 1);
    z.next_in = const_cast<unsigned char*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    EXPECT_EQ(z.avail_in, 0u) << "nothing after the final block";
    out.resize(z.total_out);
    inflateEnd(&z);
    return out;
}

Bytes zlibLevel6(const Bytes& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives room for the worst case, so the single deflate call with Z_FINISH can
    // complete the stream.
    Bytes out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<unsigned char*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct Split {
    const char* name;
    std::size_t size;
    std::size_t blockBytes;
};

class DeflateBlocks : public ::testing::TestWithParam<Split> {};

TEST_P(DeflateBlocks, JoinIntoOneStreamOfTheWholeDataWithItsCrc) {
    const Split& split = GetParam();
    const Bytes data = sampleData(split.size);

    const auto [stream, crc] = deflateInBlocks(data, split.blockBytes);

    EXPECT_EQ(inflateRaw(stream, data.size()), data);
    EXPECT_EQ(crc, crc32(0, data.data(), static_cast<uInt>(data.size())));
}

// The sizes sit on the edges of the block loop. "ExactBlocks" is 196608 bytes, three blocks of
// 65536, and must not add an empty fourth; 300001 bytes make four such blocks and a remainder of
// 37857.
const Split splits[] = {
    {"Empty", 0, 1 << 20},
    {"OneByte", 1, 1 << 20},
    {"OneBlockSmallerThanTheWindow", 20000, 1 << 20},
    {"BlocksSmallerThanTheWindow", 100000, 10000},
    {"ExactBlocks", 3 << 16, 1 << 16},
    {"BlocksAndARemainder", 300001, 1 << 16},
};

INSTANTIATE_TEST_SUITE_P(Splits, DeflateBlocks, ::testing::ValuesIn(splits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeflateBlock, AWholeFileInOneBlockIsZlibsDefaultLevel) {
    const Bytes data = sampleData(200000);
    EXPECT_EQ(deflateBlock({}, data, true).data, zlibLevel6(data));
}

// Pages of noise that repeat with small changes: only matches reaching back into the
// previous block find them, so unprimed blocks would each store a page in full.
TEST(DeflateBlock, PrimingEachBlockWithTheWindowBeforeItKeepsTheRatio) {
    std::mt19937 random(5);
    Bytes page(16 * 1024);
    for (auto& byte : page)
        byte = static_cast<unsigned char>(random());
    Bytes data;
    for (int i = 0; i < 64; ++i) {
        // Flips the lowest bit of one byte, so each page is nearly the same as the one before it.
        page[random() % page.size()] ^= 1;
        data.insert(data.end(), page.begin(), page.end());
    }
    const std::size_t whole = zlibLevel6(data).size();

    const std::size_t blocks = deflateInBlocks(data, 64 * 1024).first.size();

    // The 1 MiB of data makes 16 blocks of four pages. Unprimed, each block would store its first
    // page again, about 256 KB in total, far beyond the 5 percent allowed here.
    EXPECT_LT(static_cast<double>(blocks), whole * 1.05);
}

} // namespace
} // namespace corvanta
