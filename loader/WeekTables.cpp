// Construction of the week tables with their names and sizes.
#include "WeekTables.h"

namespace hoofmark {

// Gives the member its own name as text and kTableSize entries: HM_TABLE(rname) becomes
// rname("rname", kTableSize).
#define HM_TABLE(name) name(#name, kTableSize)
// Adds the finisher dimension ahead of the race count: HM_TABLE2(finhorse) becomes
// finhorse("finhorse", kMaxFinishers, kTableSize), 20 by 10000.
#define HM_TABLE2(name) name(#name, kMaxFinishers, kTableSize)

WeekTables::WeekTables()
    : HM_TABLE(rname),
      HM_TABLE(raage),
      HM_TABLE(rdist),
      HM_TABLE(rsurf),
      HM_TABLE(ratype),
      HM_TABLE(rsex),
      HM_TABLE(rapurse),
      HM_TABLE(RID),
      HM_TABLE(winhorse),
      HM_TABLE(placehorse),
      HM_TABLE(showhorse),
      HM_TABLE(winown),
      HM_TABLE(winid),
      HM_TABLE(winspeed),
      HM_TABLE(winfinishers),
      HM_TABLE(pagename),
      HM_TABLE(pagegrade),
      HM_TABLE(pageage),
      HM_TABLE(pagesurf),
      HM_TABLE(pagesex),
      HM_TABLE(pagedist),
      HM_TABLE(pagepurse),
      HM_TABLE(resultrid),
      HM_TABLE(finishers),
      HM_TABLE2(finhorse),
      HM_TABLE2(finown),
      HM_TABLE2(finid),
      HM_TABLE2(finfigure),
      HM_TABLE2(finspeed) {}

#undef HM_TABLE
#undef HM_TABLE2

// Only the seven results tables get the race count, each the same one. The week-page and kept-race
// tables are left as they stand.
void WeekTables::prepareResults(std::size_t races) {
    resultrid.prepare(races);
    finishers.prepare(races);
    finhorse.prepare(races);
    finown.prepare(races);
    finid.prepare(races);
    finfigure.prepare(races);
    finspeed.prepare(races);
}

}  // namespace hoofmark
