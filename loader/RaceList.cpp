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

void WeekLoader::readRaceList(WeekTables& t, Number w, const WeekShape& shape, bool g1Only) {
    pageEnds_.build(page_.view());
    FieldCursor reader(pageEnds_);
    RecordReader record(reader);
    t.trackPart = 0.01f;
    t.racePart = 0.0001f;
    t.keptRaces = 0;
    pageRead_ = 0;
    int track = 1;
    int race = 1;
    try {
        for (int n = 1; n <= shape.records; ++n) {
            record.start(n);
            record.skip(1);
            t.pagegrade(n) = record.text();
            record.number();
            record.skip(1);
            t.pageage(n) = record.text();
            t.pagedist(n) = record.number();
            t.pagesurf(n) = record.text();
            t.pagesex(n) = record.text();
            t.pagepurse(n) = record.number();
            t.pagename(n) = record.text();
            record.skip(2);

            if (isGraded(t.pagegrade(n), g1Only)) {
                const int q = t.keptRaces + 1;
                t.RID(q) = storedRaceId(w, track, race);
                t.ratype(q) = t.pagegrade(n);
                t.rname(q) = t.pagename(n);
                t.raage(q) = t.pageage(n);
                t.rdist(q) = numberText(t.pagedist(n), decimalPoint_);
                t.rsurf(q) = t.pagesurf(n);
                t.rapurse(q) = numberText(t.pagepurse(n), decimalPoint_);
                t.rsex(q) = t.pagesex(n);
                t.keptRaces = q;
            }

            // Every record advances the numbering; R records make one track. The
            // whole-number counts give the same parts as the counters.
            t.racePart += 0.0001f;
            ++race;
            if (t.racePart > shape.racePartLimit) {
                t.racePart = 0.0001f;
                t.trackPart += 0.01f;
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

void WeekLoader::cleanNames(WeekTables& t) {
    for (int i = 1; i <= t.keptRaces; ++i) {
        std::string& name = t.rname(i);
        if (name.size() > kLongRaceName) cleanRaceName(name, t.namestart, t.nameend);
    }
}

}  // namespace hoofmark
