// The term box's list of names at its budget: 100,000 names, as the window keeps
// them, and what one key typed costs in finding the names offered. A key must be
// answered within 10 ms; the worst is a text that no name holds, which looks
// through every name twice (at their starts, then inside them).
#include <benchmark/benchmark.h>

#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "NameList.h"
#include "Words.h"

namespace hoofmark {
namespace {

// Horse names of the stand-in game's words ("Copper Regent"), with a numeral
// once the pairs run out, and race names of its namesakes ("Lady Marlowe
// Stakes"); `padding` letters more a name bring the list to the budget's bytes.
IndexedNames names(int count, int padding) {
    namespace words = gameserver::words;
    const auto first = words::horseFirst();
    const auto second = words::horseSecond();
    const auto namesakes = words::namesakes();
    const std::string pad(static_cast<std::size_t>(padding), 'x');
    IndexedNames list;
    const int races = count / 20;
    for (int i = 0; i < races; ++i) {
        list.races.push_back(std::string(namesakes[i % namesakes.size()]) + pad + " Stakes " +
                             std::to_string(i));
    }
    for (int i = 0; list.races.size() + list.horses.size() < static_cast<std::size_t>(count); ++i) {
        const std::size_t pairs = first.size() * second.size();
        std::string name = std::string(first[i % first.size()]) + pad + " " +
                           std::string(second[(i / first.size()) % second.size()]);
        if (static_cast<std::size_t>(i) >= pairs) name += " " + std::to_string(i / pairs + 1);
        list.horses.push_back(std::move(name));
    }
    return list;
}

// The keys typed, each a text the box then holds.
const char* const kTyped[] = {
    "c",          // names at their start in plenty
    "copper re",  // one name's first letters
    "regent",     // found at the start of a few names, inside many
    "stakes 49",  // inside a few race names only
    "zqxw",       // no name: every name looked through twice
};

void BM_NameListKey(benchmark::State& state) {
    const int padding = static_cast<int>(state.range(1));
    const NameList list(names(kNameBudget.mostNames, padding));
    const QString typed = QString::fromLatin1(kTyped[state.range(0)]);
    std::size_t found = 0;
    for (auto _ : state) {
        const std::vector<int> names = list.matching(typed, 30);
        found = names.size();
        benchmark::DoNotOptimize(names.data());
    }
    state.SetLabel(std::string("\"") + kTyped[state.range(0)] + "\"");
    state.counters["names"] = list.size();
    state.counters["found"] = static_cast<double>(found);
    state.counters["MiB_held"] = static_cast<double>(list.bytesHeld()) / (1024.0 * 1024.0);
}
// Names of lifelike length (about 14 bytes), then of 42 bytes, which fill the
// list's 4 MiB of names at 100,000.
BENCHMARK(BM_NameListKey)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 28}})->Unit(benchmark::kMillisecond);

// For comparison, the list as it was kept before it had a budget: a string of
// its own for each name as typed and case-folded, every one looked through.
void BM_NameStringsKey(benchmark::State& state) {
    const IndexedNames given = names(kNameBudget.mostNames, static_cast<int>(state.range(1)));
    std::vector<std::pair<QString, QString>> list;
    for (const auto* names : {&given.races, &given.horses}) {
        for (const std::string& name : *names) {
            const QString text = QString::fromStdString(name);
            list.emplace_back(text, text.toCaseFolded());
        }
    }
    const QString typed = QString::fromLatin1(kTyped[state.range(0)]).trimmed().toCaseFolded();
    for (auto _ : state) {
        std::vector<const QString*> starting, holding;
        for (const auto& [text, folded] : list) {
            const qsizetype at = folded.indexOf(typed);
            if (at == 0) {
                starting.push_back(&text);
            } else if (at > 0 && holding.size() < 30) {
                holding.push_back(&text);
            }
        }
        benchmark::DoNotOptimize(starting.data());
        benchmark::DoNotOptimize(holding.data());
    }
    state.SetLabel(std::string("\"") + kTyped[state.range(0)] + "\"");
}
BENCHMARK(BM_NameStringsKey)->ArgsProduct({{0, 4}, {0, 28}})->Unit(benchmark::kMillisecond);

void BM_NameListMade(benchmark::State& state) {
    const IndexedNames given = names(kNameBudget.mostNames, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const NameList list(given);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_NameListMade)->Arg(0)->Arg(28)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hoofmark

BENCHMARK_MAIN();
