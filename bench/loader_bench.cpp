// Reading a whole week page and results file with the field reader, at the
// largest week size (1290 race records; 20 finishers a race).
#include <benchmark/benchmark.h>

#include <string>

#include "FieldReader.h"

namespace hoofmark {
namespace {

std::string largestWeekPage() {
    std::string page;
    for (int record = 1; record <= 1290; ++record) {
        page += "Saratoga,G" + std::to_string(record % 4) + ",2,x,3YO," +
                std::to_string(6 + record % 5) + ".5,Dirt,Open," + std::to_string(250000) +
                ",\"<a href=race.asp?id=" + std::to_string(record) +
                ">The Big Stakes, Race " + std::to_string(record) + "</a>\",x,y\r\n";
    }
    return page;
}

std::string largestResultsFile() {
    std::string file = "header\r\n";
    for (int race = 1; race <= 1290; ++race) {
        file += "R," + std::to_string(1601 + race / 10000.0) + ",a,b,c,6,20,1,d,e,f,g,h\r\n";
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

}  // namespace
}  // namespace hoofmark

BENCHMARK_MAIN();
