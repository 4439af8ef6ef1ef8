// The stand-in game server at the largest week size (1290 race records): making a
// week page and a results file, and serving a week page over loopback HTTP, plain
// and gzip-compressed as a client that asks for it gets it.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "GameData.h"
#include "GameServer.h"

namespace hoofmark::gameserver {
namespace {

constexpr int kLargestWeek = 1601;

void BM_MakeWeekPage(benchmark::State& state) {
    const GameData data;
    std::string page;
    for (auto _ : state) {
        page.clear();
        data.appendWeekPage(kLargestWeek, page);
        benchmark::DoNotOptimize(page.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_MakeWeekPage)->Unit(benchmark::kMillisecond);

void BM_MakeResultsFile(benchmark::State& state) {
    const GameData data;
    std::string file;
    for (auto _ : state) {
        file.clear();
        data.appendResults(kLargestWeek, file);
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_MakeResultsFile)->Unit(benchmark::kMillisecond);

void BM_MakeGame(benchmark::State& state) {
    for (auto _ : state) {
        GameData data;
        benchmark::DoNotOptimize(&data);
    }
}
BENCHMARK(BM_MakeGame)->Unit(benchmark::kMillisecond);

// state.range(0): 1 when the client asks for gzip.
void BM_ServeWeekPage(benchmark::State& state) {
    const GameData data;
    GameServer server(data);
    const int port = server.bind("127.0.0.1", 0);
    std::thread listening([&server] { server.listen(); });
    {
        httplib::Client client("127.0.0.1", port);
        client.set_decompress(false);
        httplib::Headers headers;
        if (state.range(0) == 1) headers.emplace("Accept-Encoding", "gzip, deflate");
        const std::string path = "/hr/runtime/week.asp?week=" + std::to_string(kLargestWeek);
        std::size_t bytes = 0;
        for (auto _ : state) {
            auto response = client.Get(path.c_str(), headers);
            if (!response || response->status != 200) {
                state.SkipWithError("the week page did not come");
                break;
            }
            bytes += response->body.size();
        }
        state.counters["bytes a page"] = benchmark::Counter(
            static_cast<double>(bytes) / std::max<double>(1, state.iterations()));
    }
    server.stop();
    listening.join();
}
BENCHMARK(BM_ServeWeekPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace hoofmark::gameserver

BENCHMARK_MAIN();
