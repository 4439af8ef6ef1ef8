// The names the term box offers, and finding them as the player types: in any
// letter case, those that begin with the text typed first, then those that hold
// it. Every name is kept once as typed (UTF-8) and once case-folded, each in one
// block of text rather than a string of its own, and a key is answered by a
// search through that block: at the most names the list takes (100,000, see
// kMostNames), within a few milliseconds (bench/name_matching).
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "WeekIndex.h"

namespace hoofmark {

// What the list of names may cost. A name longer than any real one (a race name
// longer than 40 characters is a link the loader has taken off, of up to four
// bytes a character) is left out; so are names past either budget.
inline constexpr NameBudget kNameBudget{
    .longestName = 160, .mostNames = 100'000, .mostBytes = std::size_t{4} * 1024 * 1024};

class NameList final {
  public:
    NameList() = default;
    // The names of both lists, races first, in the order given.
    explicit NameList(const IndexedNames& names);

    int size() const { return static_cast<int>(starts_.size()) - 1; }
    // Bytes held for the names, both copies and where each begins.
    std::size_t bytesHeld() const;

    std::string_view text(int name) const;
    bool isHorse(int name) const { return name >= firstHorse_; }

    // At most `most` names for what was typed (blanks around it do not count), in
    // any letter case: those that begin with it, in list order, then those that
    // hold it further in. None for an empty text.
    std::vector<int> matching(const QString& typed, int most) const;

  private:
    void add(const std::string& name);
    // The name whose case-folded text holds the byte at `at`.
    int nameAt(std::size_t at) const;

    std::string texts_;                         // every name as it is, one after the other
    std::vector<std::uint32_t> textStarts_{0};  // where each begins, and the end
    // "\n", then every name case-folded (UTF-8) and a "\n" after it: a name that
    // begins with the text typed is found as "\n" and that text.
    std::string folded_ = "\n";
    std::vector<std::uint32_t> starts_{1};  // where each name begins in folded_, and the end
    int firstHorse_ = 0;
};

}  // namespace hoofmark
