// Construction of the week tables with their names and sizes.
#include "WeekTables.h"

namespace hoofmark {

#define HM_TABLE(name) name(#name, kTableSize)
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
      HM_TABLE2(finspeed),
      HM_TABLE(hname),
      HM_TABLE(hsex),
      HM_TABLE(hage),
      HM_TABLE(hdist),
      HM_TABLE(hsurf),
      HM_TABLE(htype),
      HM_TABLE(hwhorse),
      HM_TABLE(hphorse),
      HM_TABLE(hshorse),
      HM_TABLE(hwown),
      HM_TABLE(hpurse),
      HM_TABLE(hoid),
      HM_TABLE(hwid),
      HM_TABLE(hspeed),
      HM_TABLE(hweek),
      HM_TABLE(trackname),
      HM_TABLE(tracksex),
      HM_TABLE(trackage),
      HM_TABLE(trackdist),
      HM_TABLE(tracksurf),
      HM_TABLE(tracktype),
      HM_TABLE(trackwin),
      HM_TABLE(trackplace),
      HM_TABLE(trackshow),
      HM_TABLE(trackown),
      HM_TABLE(trackpurse),
      HM_TABLE(trackid),
      HM_TABLE(trackspeed),
      HM_TABLE(trackrid),
      HM_TABLE(trackweek),
      HM_TABLE(sname),
      HM_TABLE(ssex),
      HM_TABLE(sage),
      HM_TABLE(sdist),
      HM_TABLE(ssurf),
      HM_TABLE(stype),
      HM_TABLE(swhorse),
      HM_TABLE(sphorse),
      HM_TABLE(sshorse),
      HM_TABLE(swown),
      HM_TABLE(spurse),
      HM_TABLE(sid),
      HM_TABLE(swid),
      HM_TABLE(sspeed),
      HM_TABLE(sweek) {}

#undef HM_TABLE
#undef HM_TABLE2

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
