// What the week index keeps of a week that loaded without error: the graded races
// of its page and, of its results file, the races that may join them with what a
// search lists of their finishers. Enough to join the week again, for any search,
// without reading its page or its results file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "PlatformFiles.h"
#include "WeekRecords.h"

namespace hoofmark {

// A race of the results file whose race ID is among the graded races' IDs, with
// its first three finishers (the places it did not fill empty).
struct IndexedResult final {
    Number raceId = 0;
    int finisherCount = 0;  // at most 3: the join looks no further
    std::array<std::string, 3> horses;
    Number winnerId = 0;
    std::string owner;
    Number speed = 0;  // the winner's speed figure, as read
};

struct IndexedWeek final {
    // The results file it was read from, and when it was opened (nanoseconds since
    // 1970) by the clock of the file system that dates it, at the earliest: a file
    // changed within the file system's time step after that cannot be told from the
    // one read, so only a file settled by then is indexed.
    FileStamp resultsFile;
    std::int64_t readAt = 0;
    // The separator of the races' distances and purses as text.
    char decimalPoint = '.';
    std::vector<KeptRace> races;         // every graded race (G3, G2, G1), in page order
    std::vector<IndexedResult> results;  // in file order
};

}  // namespace hoofmark
