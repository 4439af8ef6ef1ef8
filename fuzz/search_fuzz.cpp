// Fuzzes a week as the command line sees it: a week page and a results file go
// through one of the five searches to the printed rows. The input is split at the
// first byte 0xFF into the page and the results file; its first byte picks the
// week, the search and the output format. A bad page or file must end in a
// message, never in a crash, a read or write outside a table or the grid, or rows
// that print control characters.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "FuzzWeek.h"
#include "GridSetUp.h"
#include "GridText.h"
#include "Numbers.h"
#include "Searches.h"
#include "WeekLoader.h"

namespace {

using namespace hoofmark;

// The window's boxes set by the input; messages kept only as a count, prompts
// answered with the week twice and then cancelled.
class FuzzScreen final : public Screen {
  public:
    std::string firstWeek() const override { return box1; }
    std::string lastWeek() const override { return box2; }
    std::string term() const override { return box3; }
    void setProgressCaption(const std::string&) override {}
    void showProgress(bool) override {}
    void showMessage(const std::string&, const std::string&) override { ++messages; }
    std::optional<std::string> askText(const std::string&, const std::string&) override {
        if (++prompts > 2) return std::nullopt;
        return box1;
    }
    GridStore& grid() override { return *store; }

    std::string box1, box2, box3;
    int messages = 0;
    int prompts = 0;
    std::unique_ptr<GridStore> store;
};

using SearchFn = SearchEnd (*)(SearchScope&);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzzing::WeekFixture fixture;
    if (size < 1) return 0;
    // Small weeks of each row kind, week 1000 and a week over 1000.
    static constexpr float kWeeks[] = {1, 102, 1000, 1001, 1601, 335, 601, 26};
    static constexpr SearchFn kSearches[] = {searchByWeek, searchG1Only, searchByTrack,
                                             searchByHorse, searchByRaceName};
    // What the searches look for: the seeds' first track, horse and race name.
    static const char* const kTerms[] = {"", "", "1", "Horse 1", "Race 8"};
    static constexpr GridTextFormat kFormats[] = {GridTextFormat::Csv, GridTextFormat::Tsv,
                                                  GridTextFormat::Table};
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
    const int search = ((choice >> 3) & 7) % 5;
    FuzzScreen screen;
    screen.store = std::make_unique<GridStore>(kGridStartRows);
    screen.box1 = numberText(week);
    screen.box2 = screen.box1;
    screen.box3 = kTerms[search];
    SearchScope scope{screen, fixture.loader, NumberFormat{}, {}, {}};
    const SearchEnd end = kSearches[search](scope);
    if (end == SearchEnd::Done && screen.messages == 0) std::abort();  // "Done!" is a message

    std::ostringstream printed;
    writeGridText(screen.grid(), kFormats[(choice >> 6) % 3], printed);
    for (const char c : printed.str()) {
        const auto byte = static_cast<unsigned char>(c);
        // Rows end in line feeds and TSV's fields in tabs: nothing else below a blank.
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F) std::abort();
    }
    return 0;
}
