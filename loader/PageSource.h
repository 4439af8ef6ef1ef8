// Where week pages come from: one address in, the body or the reason it failed out.
// The window and the command line fetch over HTTP; tests feed pages from memory.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "IndexedWeek.h"

namespace hoofmark {

// The most pages a source keeps in flight: a walk names this many weeks ahead.
inline constexpr int kMaxReadAhead = 8;

struct FetchResult final {
    std::string body;
    std::string error;  // empty when the page arrived
    bool ok() const { return error.empty(); }
};

class PageSource {
  public:
    virtual ~PageSource() = default;
    virtual FetchResult fetch(const std::string& address) = 0;
    // The addresses that will be asked for next, in order, the next one first: a
    // source may start fetching them. An empty list gives up what was started.
    virtual void expect(const std::vector<std::string>& addresses) { (void)addresses; }
    // `page`, fetched from `address`, made a week that loaded without error (its
    // results file is out, so the page is final); `week` is what a week index keeps
    // of it, when the source keeps one.
    virtual void loaded(const std::string& address, std::string_view page,
                        const IndexedWeek* week) {
        (void)address;
        (void)page;
        (void)week;
    }

    // Whether the source keeps a week index, to be given each week loaded from its
    // files and asked before the next search reads them again.
    virtual bool indexesWeeks() const { return false; }
    // The week of `address` as the index keeps it, when it keeps it for the results
    // file that `resultsFile` stamps and for the page it keeps: false, and the week
    // is read from its files, whenever anything does not match.
    virtual bool findWeek(const std::string& address, const FileStamp& resultsFile,
                          IndexedWeek& week) {
        (void)address;
        (void)resultsFile;
        (void)week;
        return false;
    }
    // The page of `address` when the source keeps it, without fetching it.
    virtual std::optional<std::string> keptPage(const std::string& address) {
        (void)address;
        return std::nullopt;
    }
};

}  // namespace hoofmark
