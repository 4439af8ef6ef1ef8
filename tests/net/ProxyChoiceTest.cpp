// The proxy a page goes through, from the usual environment variables, as curl
// would choose it: which variable counts for which scheme, and which hosts
// no_proxy sends straight to their server.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ProxyChoice.h"

namespace hoofmark {
namespace {

// The cases show how a no_proxy list is read: entries separated by commas, spaces or tabs, with
// empty entries skipped; names matched without regard to case or a trailing dot; an entry covering
// its own subdomains, with or without a leading dot, but not a longer name that merely ends the
// same way; IPv4 ranges in prefix form up to /32; and names and addresses never matched against
// each other.
TEST(ProxyChoiceTest, NoProxyNamesHostsDomainsAndAddressRanges) {
    // host is written as it appears in a web address, so an IPv6 host keeps its brackets and still
    // matches the bare entry "::1".
    const struct Case {
        const char* host;
        const char* noProxy;
        bool excluded;
    } cases[] = {
        {"game.test", "", false},
        {"game.test", "*", true},
        {"game.test", "other.test, game.test", true},
        {"game.test", "other.test\tgame.test", true},
        {"GAME.Test", "game.TEST", true},
        {"game.test.", "game.test", true},
        {"www.game.test", "game.test", true},
        {"www.game.test", ".game.test", true},
        {"game.test", ".game.test", true},
        {"game.test", "game.test..", true},
        {"notgame.test", "game.test", false},
        {"game.test", "www.game.test", false},
        {"game.test", ".", false},
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.5", "127.0.0.0/8", true},
        {"127.1.2.3", "127.0.0.0/8", true},
        {"128.0.0.1", "127.0.0.0/8", false},
        {"10.1.2.3", "0.0.0.0/0", true},
        {"127.0.0.2", "127.0.0.1", false},
        {"127.0.0.1", "127.0.0.1/33", false},
        {"127.0.0.1", "localhost", false},
        {"localhost", "127.0.0.1", false},
        {"[::1]", "::1", true},
        {"1.2.3.4.5", "1.2.3.4", false},
        {"game.test", ",, ,game.test", true},
    };
    // Each case is checked on its own, and a failure names the host and the list it was tried
    // against.
    for (const Case& c : cases) {
        EXPECT_EQ(excludedFromProxy(c.host, c.noProxy), c.excluded)
            << c.host << " in no_proxy \"" << c.noProxy << '"';
    }
}

// For http only the lower-case http_proxy counts, while https takes either https_proxy or
// HTTPS_PROXY. Failing those, all_proxy or ALL_PROXY is used, and where both spellings of a
// variable are set the lower-case one wins. A no_proxy match or an empty host means no proxy at
// all.
TEST(ProxyChoiceTest, EachSchemeTakesItsVariableThenTheOneForAll) {
    using Variables = std::map<std::string, std::string>;
    // variables is the whole environment the case sees, and proxy is the expected answer, empty
    // when the page goes straight to its server.
    const struct Case {
        const char* scheme;
        const char* host;
        Variables variables;
        const char* proxy;
    } cases[] = {
        {"http", "game.test", {}, ""},
        {"http", "game.test", {{"http_proxy", "http://p:1"}}, "http://p:1"},
        // Upper case HTTP_PROXY is not read (a web server's CGI sets it from a header).
        {"http", "game.test", {{"HTTP_PROXY", "http://p:1"}}, ""},
        {"http", "game.test", {{"https_proxy", "http://s:1"}}, ""},
        {"https", "game.test", {{"https_proxy", "http://s:1"}}, "http://s:1"},
        {"https", "game.test", {{"HTTPS_PROXY", "http://S:1"}}, "http://S:1"},
        {"https",
         "game.test",
         {{"https_proxy", "http://s:1"}, {"HTTPS_PROXY", "http://S:1"}},
         "http://s:1"},
        {"https", "game.test", {{"http_proxy", "http://p:1"}}, ""},
        {"http", "game.test", {{"all_proxy", "http://a:1"}}, "http://a:1"},
        {"https", "game.test", {{"ALL_PROXY", "http://A:1"}}, "http://A:1"},
        {"http",
         "game.test",
         {{"http_proxy", "http://p:1"}, {"all_proxy", "http://a:1"}},
         "http://p:1"},
        {"http",
         "game.test",
         {{"all_proxy", "http://a:1"}, {"ALL_PROXY", "http://A:1"}},
         "http://a:1"},
        {"http", "game.test", {{"http_proxy", "http://p:1"}, {"no_proxy", "game.test"}}, ""},
        {"http", "game.test", {{"http_proxy", "http://p:1"}, {"NO_PROXY", "game.test"}}, ""},
        // no_proxy set counts before NO_PROXY.
        {"http",
         "game.test",
         {{"http_proxy", "http://p:1"}, {"no_proxy", "other.test"}, {"NO_PROXY", "game.test"}},
         "http://p:1"},
        {"http", "", {{"http_proxy", "http://p:1"}}, ""},
    };
    for (const Case& c : cases) {
        // An unset variable comes back as an empty string, so proxyFor cannot tell it from one set
        // to "".
        const auto environment = [&c](const char* name) {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? std::string() : found->second;
        };
        // Each case's variables reach proxyFor only through this lambda, so the process
        // environment is never changed.
        EXPECT_EQ(proxyFor(c.scheme, c.host, environment), c.proxy)
            << c.scheme << "://" << c.host << " with " << c.variables.size() << " variables";
    }
}

}  // namespace
}  // namespace hoofmark
