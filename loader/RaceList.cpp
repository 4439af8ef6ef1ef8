// The week page's races: its records read, the graded races kept in page order
// with their race IDs, and long names without their hyperlink markup.
#include <string>
#include <string_view>

#include "FieldCursor.h"
#include "OutsideText.h"
#include "RecordReader.h"
#include "WeekLoader.h"

namespace hoofmark {

namespace {

bool isGraded(std::string_view grade, bool g1Only) {
    if (g1Only) return grade == "G1";
    return grade == "G3" || grade == "G2" || grade == "G1";
}

std::int16_t workingPosition(std::size_t position) {
    return static_cast<std::int16_t>(position > INT16_MAX ? INT16_MAX : position);
}

// Position (from 0) of the first ">" that ends an opening tag rather than an "</a>".
std::size_t firstTagEnd(const std::string& name) {
    for (std::size_t gt = name.find('>'); gt != std::string::npos; gt = name.find('>', gt + 1)) {
        if (!(gt >= 3 && name.compare(gt - 3, 4, "</a>") == 0)) return gt;
    }
    return std::string::npos;
}

}  // namespace

void cleanRaceName(std::string& name, std::int16_t& namestart, std::int16_t& nameend) {
    // Positions count from 1; a name without an opening tag starts at 1, so that a
    // name that only carries "</a>" keeps the text before it.
    const std::size_t gt = firstTagEnd(name);
    const std::size_t start = gt == std::string::npos ? 1 : gt + 2;
    const std::size_t close = name.find("</a>", start - 1);
    const std::size_t end = close == std::string::npos ? 0 : close + 1;
    namestart = workingPosition(start);
    nameend = workingPosition(end);
    if (end != 0) {
        // Cut in place: the table's text keeps its storage for the next week.
        name.erase(end - 1);
        name.erase(0, start - 1);
    }
}

void WeekLoader::readRaceList(Number w, const WeekShape& shape, bool g1Only) {
    pageEnds_.build(page_.view());
    FieldCursor reader(pageEnds_);
    RecordReader record(reader);
    // The race part of the race being read, counted in single precision: a track
    // ends where it passes the week's limit.
    Number racePart = 0.0001f;
    keptCount_ = 0;
    pageRead_ = 0;
    int track = 1;
    int race = 1;
    try {
        for (int n = 1; n <= shape.records; ++n) {
            record.start(n);
            record.skip(1);
            const std::string_view grade = record.text();
            record.number();
            record.skip(1);
            const std::string_view age = record.text();
            const Number distance = record.number();
            const std::string_view surface = record.text();
            const std::string_view sex = record.text();
            const Number purse = record.number();
            const std::string_view name = record.text();
            record.skip(2);

            if (isGraded(grade, g1Only)) {
                // The strings of the weeks before keep their storage.
                if (static_cast<int>(kept_.size()) == keptCount_) kept_.emplace_back();
                KeptRace& kept = kept_[static_cast<std::size_t>(keptCount_)];
                kept.raceId = storedRaceId(w, track, race);
                kept.grade = grade;
                kept.name = name;
                kept.age = age;
                kept.distance = numberText(distance, decimalPoint_);
                kept.surface = surface;
                kept.purse = numberText(purse, decimalPoint_);
                kept.sex = sex;
                ++keptCount_;
            }

            // Every record advances the numbering; R records make one track. The
            // whole-number counts give the same parts as the counters.
            racePart += 0.0001f;
            ++race;
            if (racePart > shape.racePartLimit) {
                racePart = 0.0001f;
                race = 1;
                ++track;
            }
        }
    } catch (const FieldError& error) {
        throw LoadError(LoadFailure::PageDamaged, w,
                        "the week page " + shownAddress(weekAddress(w)) + " (saved as " +
                            scratchPath().string() + ")",
                        record.where(),
                        std::string(error.what()) + "; the page should hold " +
                            std::to_string(shape.records) + " race records of " +
                            std::to_string(kPageRecordFields) + " fields");
    }
    pageRead_ = reader.position();
}

void WeekLoader::cleanNames() {
    for (int i = 0; i < keptCount_; ++i) {
        std::string& name = kept_[static_cast<std::size_t>(i)].name;
        if (name.size() > kLongRaceName) cleanRaceName(name, nameStart_, nameEnd_);
    }
}

}  // namespace hoofmark
