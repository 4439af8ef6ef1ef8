// The list of names the term box offers: what a key finds, in which order, and
// what the list may cost.
#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "NameList.h"

namespace hoofmark {
namespace {

// The names found for `typed`, as text, each marked when a horse's.
std::vector<std::string> found(const NameList& list, const char* typed, int most = 30) {
    std::vector<std::string> names;
    for (int name : list.matching(QString::fromUtf8(typed), most)) {
        names.push_back(std::string(list.text(name)) + (list.isHorse(name) ? " (horse)" : ""));
    }
    return names;
}

TEST(NameListTest, AKeyFindsNamesThatBeginWithItFirstThenNamesThatHoldIt) {
    IndexedNames names;
    names.races = {"Derby", "Kentucky Oaks", "Oaks", "\xc3\x89lan Stakes", "Line\nBreak", ""};
    names.horses = {"Oaks Dancer", "Rachel", "Stakes Horse", "Zenyatta"};
    const NameList list(names);
    EXPECT_EQ(list.size(), 9);  // the empty name is no name
    const struct {
        const char* typed;
        int most;
        std::vector<std::string> names;
    } cases[] = {
        // Races, then horses, at the start; then inside, races and horses.
        {"oaks", 30, {"Oaks", "Oaks Dancer (horse)", "Kentucky Oaks"}},
        {"stakes", 30, {"Stakes Horse (horse)", "\xc3\x89lan Stakes"}},
        // Any letter case, beyond ASCII too; blanks around what was typed.
        {"\xc3\xa9LAN", 30, {"\xc3\x89lan Stakes"}},
        {"  RACH ", 30, {"Rachel (horse)"}},
        // A name found at its start and again inside is found once.
        {"s",
         30,
         {"Stakes Horse (horse)", "Kentucky Oaks", "Oaks", "\xc3\x89lan Stakes",
          "Oaks Dancer (horse)"}},
        {"e", 2, {"Derby", "Kentucky Oaks"}},
        {"oaks", 1, {"Oaks"}},
        // A line end inside a name is a blank here; none is typed.
        {"line break", 30, {"Line\nBreak"}},
        {"e\nb", 30, {}},
        {"", 30, {}},
        {"   ", 30, {}},
        {"secretariat", 30, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(found(list, c.typed, c.most), c.names) << c.typed;
}

TEST(NameListTest, TheListHoldsEachNameTwiceInTwoBlocksOfText) {
    IndexedNames names;
    for (int i = 0; i < 10'000; ++i) names.horses.push_back("Horse number " + std::to_string(i));
    const NameList list(names);
    std::size_t text = 0;
    for (const std::string& name : names.horses) text += name.size();
    // The name as it is and case-folded with a line end, and where each begins:
    // no string apiece.
    EXPECT_LE(list.bytesHeld(), 2 * text + 10'000 * (1 + 2 * sizeof(std::uint32_t)) + 64);
    EXPECT_EQ(found(list, "number 9999"), std::vector<std::string>{"Horse number 9999 (horse)"});
}

}  // namespace
}  // namespace hoofmark
