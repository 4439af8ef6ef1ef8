// What the week fuzz targets share: a page source that gives the input's page, a
// folder of their own for the results file and the scratch file, and the loader.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "WeekLoader.h"

namespace hoofmark::fuzzing {

class OnePage final : public PageSource {
  public:
    FetchResult fetch(const std::string&) override { return {page, {}}; }
    std::string page;
};

inline std::filesystem::path makeTempDir() {
    char pattern[] = "/tmp/hoofmark-fuzz-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return pattern;
}

// The loader's folder is made before the loader, so that no file is written
// anywhere else; it goes with the fixture.
struct WeekFixture {
    ~WeekFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir = makeTempDir();
    OnePage pages;
    WeekLoader loader{pages, "http://fuzz", dir, nullptr};
};

}  // namespace hoofmark::fuzzing
