// The page cache in a folder that is the user's: it reads, counts and removes only
// files it made, never through a link.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "PageCache.h"
#include "TestFiles.h"
#include "WeekFixtures.h"

namespace hoofmark {
namespace {

using testing::TempDir;

std::string weekAddress(int week) {
    return "http://game.test/hr/runtime/week.asp?week=" + std::to_string(week);
}

// A time long before any page was kept, and so before any page used: in whole
// seconds, which every file system keeps as they are (Windows keeps a file's
// times in steps of 100 ns).
std::filesystem::file_time_type longAgo() {
    using Time = std::filesystem::file_time_type;
    static const Time time(
        std::chrono::duration_cast<Time::duration>(std::chrono::floor<std::chrono::seconds>(
            (Time::clock::now() - std::chrono::hours(24 * 365)).time_since_epoch())));
    return time;
}

// The bytes of the files in `folder` that are not among `others`.
std::uintmax_t bytesBeside(const std::filesystem::path& folder,
                           const std::map<std::string, std::string>& others) {
    std::uintmax_t bytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!others.contains(entry.path().filename().string())) bytes += entry.file_size();
    }
    return bytes;
}

TEST(PageCacheOwnFilesTest, TheUsersFilesInTheFolderAreNeverSweptEvictedOrCounted) {
    TempDir root;
    const std::filesystem::path folder = root.path() / "documents";
    std::filesystem::create_directories(folder);
    // Names like the cache's own, but not of its exact shape; and one of the shape
    // the cache's entries had before they were named "hoofmark-", holding no page.
    const char* const userFiles[] = {
        "notes.tmp-keep",
        "thesis.docx.tmp-1",
        "family.page",
        "0123456789abcdef.page",
        "hoofmark-notes.page",
        "hoofmark-0123456789ABCDEF.page",
        "hoofmark-0123456789abcdef.page.tmp-keep",
        "hoofmark-0123456789abcdef.page.tmp-12-",
    };
    std::map<std::string, std::string> contents;
    for (const char* name : userFiles) {
        contents[name] = std::string(200'000, 'u') + name;
        TempDir::writeFile(folder / name, contents[name]);
        std::filesystem::last_write_time(folder / name, longAgo());
    }
    // A page kept by the versions before, under its old name: the cache's own.
    const std::filesystem::path earlier = folder / "fedcba9876543210.page";
    TempDir::writeFile(earlier, "HOOFMARK PAGE 1\n" + std::string(100'000, 'e'));
    std::filesystem::last_write_time(earlier, longAgo());

    // Opened, and filled past its limit twice over, by two Hoofmarks in turn.
    const std::string page(100'000, 'p');
    for (int round = 0; round < 2; ++round) {
        const PageCache cache(folder, 250'000);
        for (int week = 1; week <= 5; ++week) ASSERT_TRUE(cache.write(weekAddress(week), page));
        EXPECT_TRUE(cache.read(weekAddress(5)));
    }
    for (const char* name : userFiles) {
        ASSERT_TRUE(std::filesystem::exists(folder / name)) << name;
        EXPECT_EQ(TempDir::readFile(folder / name), contents[name]) << name;
        EXPECT_EQ(std::filesystem::last_write_time(folder / name), longAgo()) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(earlier));
    EXPECT_LE(bytesBeside(folder, contents), 250'000u);
}

TEST(PageCacheOwnFilesTest, ALinkInAnEntrysPlaceIsNeitherServedNorFollowed) {
    if (!testing::canMakeSymlinks()) GTEST_SKIP() << "no symbolic links here";
    TempDir root;
    // A whole entry of week 601 elsewhere, and a link to it in the cache's folder
    // under the name of week 601's entry.
    const PageCache elsewhere(root.path() / "elsewhere");
    ASSERT_TRUE(elsewhere.write(weekAddress(601), "the page of week 601"));
    const std::filesystem::path target = elsewhere.pathOf(weekAddress(601));
    const std::string targetBytes = TempDir::readFile(target);
    std::filesystem::last_write_time(target, longAgo());
    const PageCache cache(root.path() / "pages", 150);
    std::filesystem::create_directories(cache.dir());
    ASSERT_TRUE(testing::makeSymlink(target, cache.pathOf(weekAddress(601))));

    EXPECT_FALSE(cache.holds(weekAddress(601)));
    EXPECT_EQ(cache.read(weekAddress(601)), std::nullopt);
    // Another link, counted by nobody while the cache passes its limit.
    ASSERT_TRUE(testing::makeSymlink(target, cache.pathOf(weekAddress(608))));
    ASSERT_TRUE(cache.write(weekAddress(615), "the page of week 615"));
    ASSERT_TRUE(cache.write(weekAddress(622), "the page of week 622"));
    EXPECT_EQ(TempDir::readFile(target), targetBytes);
    EXPECT_EQ(std::filesystem::last_write_time(target), longAgo());
    // The page fetched next takes the place of the link that was read.
    ASSERT_TRUE(cache.write(weekAddress(601), "the page of week 601, fetched"));
    EXPECT_EQ(cache.read(weekAddress(601)), "the page of week 601, fetched");
    EXPECT_EQ(TempDir::readFile(target), targetBytes);
}

}  // namespace
}  // namespace hoofmark
