// Where a Location header leads, as both page clients follow it (the Windows
// client resolves it itself; libcurl's own reading is the model).
#include <gtest/gtest.h>

#include <string>

#include "Redirect.h"

namespace hoofmark {
namespace {

TEST(RedirectTest, ALocationLeadsWhereLibcurlReadsIt) {
    const std::string current = "http://game.test/hr/runtime/week.asp?week=601";
    const struct {
        const char* location;
        const char* next;
    } cases[] = {
        {"http://other.test/x", "http://other.test/x"},
        {"HTTP://other.test/x", "http://other.test/x"},
        {"/hr/runtime/week.asp?week=608", "http://game.test/hr/runtime/week.asp?week=608"},
        {"week.asp?week=608", "http://game.test/hr/runtime/week.asp?week=608"},
        {"//other.test/x", "http://other.test/x"},
        {"file:/etc/passwd", "file:///etc/passwd"},
        // Blanks and tabs around the value are no part of it: a leading tab once
        // made the address a path under the current one, redirected again for good.
        {"\thttp://other.test/x", "http://other.test/x"},
        {"  /hr/runtime/week.asp?week=608 \t", "http://game.test/hr/runtime/week.asp?week=608"},
        {"\t file:/etc/passwd", "file:///etc/passwd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolvedLocation(current, c.location), c.next) << c.location;
}

}  // namespace
}  // namespace hoofmark
