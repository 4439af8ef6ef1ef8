// Word lists from which the stand-in game's horses, owners, people, tracks and
// stakes races are named.
#pragma once

#include <span>
#include <string_view>

namespace hoofmark::gameserver::words {

// Horse names are a first word and a second word ("Copper Regent").
std::span<const std::string_view> horseFirst();
std::span<const std::string_view> horseSecond();

// People: given names and family names of owners, jockeys and trainers; words
// that turn a family name into a stable ("Whitcombe Stable").
std::span<const std::string_view> givenNames();
std::span<const std::string_view> familyNames();
std::span<const std::string_view> stableWords();

// Place names for tracks and the words that follow them ("Cedar Falls Downs").
std::span<const std::string_view> places();
std::span<const std::string_view> trackWords();

// Namesakes of stakes races ("Lady Marlowe") and the sponsors some of them carry.
std::span<const std::string_view> namesakes();
std::span<const std::string_view> sponsors();

// Notes on a finisher's trip, some with commas of their own.
std::span<const std::string_view> tripNotes();

}  // namespace hoofmark::gameserver::words
