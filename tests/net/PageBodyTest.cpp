// A page's body as it arrives, whatever library moves its bytes: taken plain or
// decoded (gzip and both deflates) however the bytes are cut, refused past the
// page's limit, and held back, never grown, while the pages in flight leave it no
// room.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Compressed.h"
#include "FetchFailure.h"
#include "PageBody.h"

namespace hoofmark {
namespace {

using testing::compressed;
using testing::Compression;

// Text like a week page's, of about `bytes` bytes.
std::string pageText(std::size_t bytes) {
    std::string text;
    for (int record = 1; text.size() < bytes; ++record) {
        text += std::to_string(record) + ",\"Race " + std::to_string(record * 7919 % 1000) +
                "\",G1,Horse " + std::to_string(record * 104729 % 5000) + "\r\n";
    }
    return text;
}

enum class Outcome { Whole, Refused, HeldBack, WaitsForRoom };

TEST(PageBodyTest, TakesPlainAndCompressedBodiesWithinTheLimitAndTheRoom) {
    const std::string page = pageText(300 * 1024);
    const std::string gzip = compressed(page, Compression::Gzip);
    const std::string zlib = compressed(page, Compression::Zlib);
    const std::string raw = compressed(page, Compression::RawDeflate);
    const std::int64_t enough = 1024 * 1024;
    const std::int64_t tooLittle = 100 * 1024;
    const struct Case {
        const char* name;
        const char* encoding;
        const std::string& sent;
        std::size_t chunk;  // bytes taken at a time
        std::int64_t maxBytes;
        bool room;  // what the in-flight budget says
        Outcome outcome;
    } cases[] = {
        {"plain", "", page, 16 * 1024, enough, true, Outcome::Whole},
        {"plain_in_one", "", page, page.size(), enough, true, Outcome::Whole},
        {"gzip_in_chunks", "gzip", gzip, 1000, enough, true, Outcome::Whole},
        {"zlib_deflate", "deflate", zlib, 4096, enough, true, Outcome::Whole},
        {"raw_deflate", "deflate", raw, 4096, enough, true, Outcome::Whole},
        {"plain_past_the_limit", "", page, 16 * 1024, tooLittle, true, Outcome::Refused},
        {"gzip_past_the_limit", "gzip", gzip, 1000, tooLittle, true, Outcome::Refused},
        {"plain_without_room", "", page, 16 * 1024, enough, false, Outcome::HeldBack},
        {"gzip_without_room", "gzip", gzip, gzip.size(), enough, false, Outcome::WaitsForRoom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageBody body(c.maxBytes);
        body.begin(c.encoding, true);
        bool room = c.room;
        const PageBody::RoomFor roomFor = [&room](std::int64_t) { return room; };
        PageBody::Took took = PageBody::Took::All;
        std::string_view left = c.sent;
        while (!left.empty() && took == PageBody::Took::All) {
            const std::string_view piece = left.substr(0, c.chunk);
            took = body.take(piece, roomFor);
            if (took != PageBody::Took::HeldBack) left.remove_prefix(piece.size());
        }
        switch (c.outcome) {
            case Outcome::Whole:
                ASSERT_EQ(took, PageBody::Took::All);
                ASSERT_FALSE(body.waiting());
                EXPECT_EQ(body.completion(body.lastStep()), "");
                EXPECT_EQ(body.joined(), page);
                break;
            case Outcome::Refused:
                if (took == PageBody::Took::All) {
                    // The last bytes decoded past the limit.
                    EXPECT_EQ(body.completion(body.lastStep()), fetchfailure::tooLarge(c.maxBytes));
                } else {
                    EXPECT_EQ(took, PageBody::Took::Refused);
                    EXPECT_EQ(body.failure(), fetchfailure::tooLarge(c.maxBytes));
                }
                break;
            case Outcome::HeldBack:
                // Nothing taken, nothing grown: the same bytes are offered again.
                EXPECT_EQ(took, PageBody::Took::HeldBack);
                EXPECT_EQ(body.size(), 0u);
                EXPECT_EQ(left.size(), c.sent.size());
                break;
            case Outcome::WaitsForRoom: {
                // Taken compressed, decoded only once there is room.
                ASSERT_EQ(took, PageBody::Took::All);
                EXPECT_TRUE(body.waiting());
                EXPECT_EQ(body.decodeLeft(roomFor), Inflater::Step::NeedsRoom);
                EXPECT_LT(body.size(), page.size());
                room = true;
                const Inflater::Step step = body.decodeLeft(roomFor);
                EXPECT_NE(step, Inflater::Step::NeedsRoom);
                EXPECT_EQ(body.completion(step), "");
                EXPECT_EQ(body.joined(), page);
                break;
            }
        }
    }
}

}  // namespace
}  // namespace hoofmark
