// The week-load error and its message.
#include "LoadError.h"

#include "Numbers.h"

namespace hoofmark {

namespace {

// For example, week 12, place "file x", location "race record 12, field 6" and cause "bad" give
// "Week 12 could not be loaded from file x, race record 12, field 6: bad."
std::string message(double week, const std::string& place, const std::string& location,
                    const std::string& cause) {
    std::string text = "Week " + numberText(static_cast<Number>(week)) + " could not be loaded";
    if (!place.empty()) text += " from " + place;
    if (!location.empty()) text += ", " + location;
    text += ": " + cause;
    // The period is added only to a non-empty cause that lacks one.
    if (!cause.empty() && cause.back() != '.') text += '.';
    return text;
}

}  // namespace

// The base is built before the members, so message reads the arguments before they are moved away.
LoadError::LoadError(LoadFailure kind, double week, std::string place, std::string location,
                     std::string cause)
    : std::runtime_error(message(week, place, location, cause)),
      kind_(kind),
      week_(week),
      place_(std::move(place)),
      location_(std::move(location)),
      cause_(std::move(cause)) {}

}  // namespace hoofmark
