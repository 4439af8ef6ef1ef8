// Fuzzes the week load, loadWeek: the input is a week page and a results file, split at
// the first byte 0xFF; its first byte picks the week and what the search asks of
// it. Every week loads with the same loader, as a search's weeks do. A bad page
// or file must end in a LoadError or LimitError, never in a crash or a read or
// write outside a table.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "FuzzWeek.h"
#include "WeekLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static hoofmark::fuzzing::WeekFixture fixture;
    if (size < 1) return 0;
    // Small weeks of each row kind, week 1000 and a week over 1000.
    static constexpr float kWeeks[] = {1, 102, 1000, 1001, 1601, 335, 601, 26};
    const std::uint8_t choice = data[0];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = rest.find('\xff');
    fixture.pages.page = rest.substr(0, split);
    const std::string results = split == std::string::npos ? std::string() : rest.substr(split + 1);

    const float week = kWeeks[choice & 7];
    if (std::FILE* out = std::fopen(fixture.loader.resultsPath(week).c_str(), "wb")) {
        std::fwrite(results.data(), 1, results.size(), out);
        std::fclose(out);
    }
    hoofmark::WeekRequest request;
    request.g1Only = (choice & 8) != 0;
    using Collect = hoofmark::WeekRequest::Collect;
    constexpr Collect kCollect[] = {Collect::JoinedRaces, Collect::Horse, Collect::Track,
                                    Collect::RaceName};
    request.collect = kCollect[(choice >> 4) & 3];
    request.horse = "Horse 1";
    request.trackPart = 0.01f;
    request.raceName = "Race 1";
    try {
        hoofmark::WeekRaces loaded = fixture.loader.loadWeek(week, request);
        // Near the end of a search's matches now and then, to reach their bound.
        std::vector<hoofmark::JoinedRace> matches((choice & 64) ? hoofmark::kMaxMatches - 1 : 0);
        hoofmark::addMatches(matches, std::move(loaded.races), week, "horse");
    } catch (const hoofmark::LoadError&) {
    } catch (const hoofmark::LimitError&) {
    }
    return 0;
}
