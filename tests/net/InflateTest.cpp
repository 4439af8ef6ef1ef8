// Compressed pages decoded a piece at a time, as both page clients decode them:
// whole however the bytes arrive, never past the room given or the page's limit,
// and damaged or cut-short data told apart from a whole page.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Compressed.h"
#include "Inflate.h"

namespace hoofmark {
namespace {

using testing::compressed;
using testing::Compression;
using Step = Inflater::Step;

// Text like a week page's, of about `bytes` bytes.
std::string gradedPageText(std::size_t bytes) {
    std::string text;
    for (int record = 1; text.size() < bytes; ++record) {
        text += std::to_string(record) + ",\"Race " + std::to_string(record * 7919 % 1000) +
                "\",G" + std::to_string(record % 3 + 1) + "," + std::to_string(record * 31 % 97) +
                ",Horse " + std::to_string(record * 104729 % 5000) + "\r\n";
    }
    return text;
}

// Decodes `packed` fed `feed` bytes at a time, with `room` bytes of room a call;
// the last step. Every call stays within its room.
Step decodeInPieces(Inflater& inflater, std::string_view packed, std::size_t feed, std::size_t room,
                    std::string& out) {
    Step step = Step::NeedsInput;
    do {
        std::string_view piece = packed.substr(0, feed);
        packed.remove_prefix(piece.size());
        do {
            const std::size_t before = out.size();
            step = inflater.decode(piece, out, room);
            EXPECT_LE(out.size() - before, room);
        } while (step == Step::NeedsRoom);
        EXPECT_TRUE(piece.empty() || step == Step::Damaged || step == Step::TooLarge);
    } while (step == Step::NeedsInput && !packed.empty());
    return step;
}

TEST(InflateTest, GzipZlibAndRawDeflateDecodeWholeHoweverTheyArriveAndWhateverTheRoom) {
    const std::string text = gradedPageText(300 * 1024);
    for (Compression how : {Compression::Gzip, Compression::Zlib, Compression::RawDeflate}) {
        const std::string packed = compressed(text, how);
        for (std::size_t feed :
             {packed.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
            for (std::size_t room : {std::size_t{1} << 30, std::size_t{1}, std::size_t{1000}}) {
                const std::string what = "compression " + std::to_string(static_cast<int>(how)) +
                                         ", fed " + std::to_string(feed) + ", room " +
                                         std::to_string(room);
                Inflater inflater(std::int64_t{64} * 1024 * 1024);
                std::string out;
                EXPECT_EQ(decodeInPieces(inflater, packed, feed, room, out), Step::Ended) << what;
                EXPECT_TRUE(out == text) << what;
                EXPECT_TRUE(inflater.whole()) << what;
                EXPECT_EQ(inflater.decodedBytes(), static_cast<std::int64_t>(text.size())) << what;
            }
        }
        std::string out;
        EXPECT_EQ(inflateAll(packed, std::int64_t{64} * 1024 * 1024, out), Inflated::Ok);
        EXPECT_TRUE(out == text);
    }
}

TEST(InflateTest, NeverDecodesPastTheRoomGivenOrThePagesLimit) {
    // 16 MB of blanks after a line, in 16 kB: what a padded page sends.
    const std::string padded = "601,Derby\r\n" + std::string(16 * 1024 * 1024, ' ');
    const std::string bomb = compressed(padded);
    ASSERT_LT(bomb.size(), 32u * 1024);

    // The room given is filled and no more: the string's capacity is never outgrown.
    Inflater roomy(std::int64_t{64} * 1024 * 1024);
    std::string out;
    out.reserve(64 * 1024);
    const std::size_t capacity = out.capacity();
    std::string_view input(bomb);
    EXPECT_EQ(roomy.decode(input, out, out.capacity() - out.size()), Step::NeedsRoom);
    EXPECT_EQ(out.size(), capacity);
    EXPECT_EQ(out.capacity(), capacity);
    EXPECT_EQ(roomy.decode(input, out, 0), Step::NeedsRoom);
    EXPECT_EQ(out.size(), capacity);
    // With room again it goes on where it stopped.
    EXPECT_EQ(roomy.decode(input, out, std::size_t{1} << 30), Step::Ended);
    EXPECT_TRUE(out == padded);

    // A limit of 1 MB: no more than that is ever decoded, however much room.
    for (std::size_t feed : {bomb.size(), std::size_t{100}}) {
        Inflater limited(1024 * 1024);
        std::string kept;
        EXPECT_EQ(decodeInPieces(limited, bomb, feed, std::size_t{1} << 30, kept), Step::TooLarge);
        EXPECT_LE(kept.size(), 1024u * 1024);
        std::string_view more("x");
        EXPECT_EQ(limited.decode(more, kept, 100), Step::TooLarge);
        EXPECT_FALSE(limited.whole());
    }
    std::string all;
    EXPECT_EQ(inflateAll(bomb, 1024 * 1024, all), Inflated::TooLarge);
    EXPECT_LE(all.size(), 1024u * 1024);

    // Exactly the limit is a whole page; a byte more is too large.
    const std::string exact = gradedPageText(100000).substr(0, 100000);
    for (std::int64_t limit : {std::int64_t{100000}, std::int64_t{99999}}) {
        std::string kept;
        EXPECT_EQ(inflateAll(compressed(exact), limit, kept),
                  limit == 100000 ? Inflated::Ok : Inflated::TooLarge)
            << limit;
        EXPECT_LE(static_cast<std::int64_t>(kept.size()), limit);
    }
}

TEST(InflateTest, DamagedOrCutShortDataIsToldApartFromAWholePage) {
    const std::string text = gradedPageText(20000);
    const std::string gzip = compressed(text);
    const std::string zlib = compressed(text, Compression::Zlib);
    const struct {
        const char* name;
        std::string body;
        Inflated result;
        std::string out;
    } cases[] = {
        {"nothing_at_all", "", Inflated::Ok, ""},
        {"two_gzip_members", gzip + compressed("and more"), Inflated::Ok, text + "and more"},
        {"garbage_after_gzip", gzip + "garbage!", Inflated::Damaged, {}},
        {"garbage_after_zlib", zlib + "garbage!", Inflated::Damaged, {}},
        {"gzip_cut_short", gzip.substr(0, gzip.size() / 2), Inflated::Damaged, {}},
        {"gzip_without_its_check", gzip.substr(0, gzip.size() - 8), Inflated::Damaged, {}},
        {"one_byte", gzip.substr(0, 1), Inflated::Damaged, {}},
        {"gzip_with_a_byte_changed",
         gzip.substr(0, gzip.size() / 2) + static_cast<char>(~gzip[gzip.size() / 2]) +
             gzip.substr(gzip.size() / 2 + 1),
         Inflated::Damaged,
         {}},
        {"plain_text", "page", Inflated::Damaged, {}},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(inflateAll(c.body, 1024 * 1024, out), c.result) << c.name;
        if (c.result == Inflated::Ok) {
            EXPECT_TRUE(out == c.out) << c.name;
        }
    }

    // Once damaged, always: later bytes change nothing.
    Inflater inflater(1024 * 1024);
    std::string out;
    std::string_view damaged("\x1f\x8b\x07 (not deflate) garbage of no use");
    EXPECT_EQ(inflater.decode(damaged, out, 1000), Step::Damaged);
    std::string_view whole(gzip);
    EXPECT_EQ(inflater.decode(whole, out, 1 << 20), Step::Damaged);
    EXPECT_FALSE(inflater.whole());
}

TEST(InflateTest, ContentCodingsAreReadAsServersWriteThem) {
    const struct {
        const char* header;
        ContentCoding coding;
    } cases[] = {
        {"", ContentCoding::Identity},
        {" identity ", ContentCoding::Identity},
        {"gzip", ContentCoding::Compressed},
        {" GZip\t", ContentCoding::Compressed},
        {"x-gzip", ContentCoding::Compressed},
        {"deflate", ContentCoding::Compressed},
        {"identity, gzip", ContentCoding::Compressed},
        {"br", ContentCoding::Unknown},
        {"compress", ContentCoding::Unknown},
        {"gzip, gzip", ContentCoding::Unknown},
        {"gzip, br", ContentCoding::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(contentCodingOf(c.header), c.coding) << c.header;
}

}  // namespace
}  // namespace hoofmark
