// Reading a whole week page and results file with the field reader, and loading a
// whole week with loadWeek, at the largest week size (1290 race records; 20 finishers
// a race). loadWeek's figures include the allocations it makes per week.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "FieldReader.h"
#include "GameData.h"
#include "WeekLoader.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace hoofmark {
namespace {

std::string largestWeekPage() {
    std::string page;
    for (int record = 1; record <= 1290; ++record) {
        page += "Saratoga,G" + std::to_string(record % 4) + ",2,x,3YO," +
                std::to_string(6 + record % 5) + ".5,Dirt,Open," + std::to_string(250000) +
                ",\"<a href=race.asp?id=" + std::to_string(record) + ">The Big Stakes, Race " +
                std::to_string(record) + "</a>\",x,y\r\n";
    }
    return page;
}

// Results of week 1601: track 1, race 1 with its full race ID, the others 1000 lower.
std::string largestResultsFile() {
    std::string file = "header\r\n";
    for (int race = 1; race <= 1290; ++race) {
        const int track = (race - 1) / 15 + 1;
        const double id = (race == 1 ? 1601 : 601) + track * 0.01 + ((race - 1) % 15 + 1) * 0.0001;
        file += "R," + hoofmark::fixedText(id, 4) + ",a,b,c,6,20,1,d,e,f,g,h\r\n";
        for (int j = 1; j <= 20; ++j) {
            file += "\"Horse " + std::to_string(j) + "\"," + std::to_string(5000 + j) +
                    ",97,a,b,c,d,e,f,g,h,i,j,\"Owner, Esq.\"\r\n";
        }
    }
    return file;
}

void BM_ReadWeekPage(benchmark::State& state) {
    const std::string page = largestWeekPage();
    for (auto _ : state) {
        FieldReader reader(page);
        float sum = 0;
        std::size_t chars = 0;
        for (int record = 0; record < 1290; ++record) {
            chars += reader.text().size();
            chars += reader.text().size();
            sum += reader.number();
            for (int field = 4; field <= 12; ++field) {
                if (field == 6 || field == 9) {
                    sum += reader.number();
                } else {
                    chars += reader.text().size();
                }
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ReadWeekPage)->Unit(benchmark::kMicrosecond);

void BM_ReadResultsFile(benchmark::State& state) {
    const std::string file = largestResultsFile();
    for (auto _ : state) {
        FieldReader reader(file);
        std::size_t chars = 0;
        while (!reader.atEnd()) chars += reader.text().size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_ReadResultsFile)->Unit(benchmark::kMicrosecond);

class FixedPage final : public PageSource {
  public:
    explicit FixedPage(std::string page) : page_(std::move(page)) {}
    FetchResult fetch(const std::string&) override { return FetchResult{page_, {}}; }

  private:
    std::string page_;
};

// Week 1601 loaded again and again into the same tables, as a search walks weeks;
// three races in four graded, with a horse search running.
void BM_MainLargestWeek(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "hoofmark-bench";
    std::filesystem::create_directories(dir);
    {
        FILE* out = std::fopen((dir / "1601.zip").c_str(), "wb");
        const std::string results = largestResultsFile();
        std::fwrite(results.data(), 1, results.size(), out);
        std::fclose(out);
    }
    FixedPage pages(largestWeekPage());
    WeekLoader loader(pages, "http://bench", dir, nullptr);
    WeekRequest request;
    request.collect = WeekRequest::Collect::Horse;
    request.horse = "Horse 2";
    loader.loadWeek(1601, request);  // the first week sizes the buffers and table texts
    long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(loader.loadWeek(1601, request));
    state.counters["allocations_per_week"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["kept"] = static_cast<double>(loader.keptRaces().size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MainLargestWeek)->Unit(benchmark::kMillisecond);

// A week of the stand-in server's made-up game, one of each size class (week 601:
// 840 races; week 1601: 1290), loaded again and again into the same tables with a
// week search's flags. The bytes are the page's and the results file's.
void BM_MainGeneratedWeek(benchmark::State& state) {
    const int week = static_cast<int>(state.range(0));
    const gameserver::GameData game;
    const auto dir = std::filesystem::temp_directory_path() / "hoofmark-bench-generated";
    std::filesystem::create_directories(dir);
    gameserver::writeResultsFiles(game, dir, week, week);
    const std::string page = game.weekPage(week);
    const auto resultsBytes = std::filesystem::file_size(dir / (std::to_string(week) + ".zip"));
    FixedPage pages(page);
    WeekLoader loader(pages, "http://bench", dir, nullptr);
    const WeekRequest request;  // a week search's: every joined race back
    WeekRaces loaded = loader.loadWeek(static_cast<Number>(week), request);
    for (auto _ : state) loaded = loader.loadWeek(static_cast<Number>(week), request);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(page.size() + resultsBytes));
    state.counters["kept"] = loaded.keptRaces;
    state.counters["joined"] = static_cast<double>(loaded.races.size());
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MainGeneratedWeek)->Arg(601)->Arg(1601)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hoofmark

BENCHMARK_MAIN();
