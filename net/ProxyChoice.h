// Which proxy a page goes through, from the usual environment variables.
//
// The Linux page client chooses the proxy itself and hands libcurl that one and no
// other, rather than letting libcurl read the variables: libcurl 7.88 cannot say
// which proxy it used, and a failure to reach the proxy names the proxy, not the
// game server.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hoofmark {

// The value of an environment variable; empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;
std::string processEnvironment(const char* name);

// Whether `no_proxy` names host, as curl reads it: "*" for every host, else names
// and addresses apart by commas or blanks; a name covers its subdomains, an IPv4
// address may carry a prefix length.
bool excludedFromProxy(std::string host, std::string_view noProxy);

// The proxy for a host reached by `scheme` ("http" or "https"), as curl would
// choose it (http_proxy in lower case only; https_proxy or HTTPS_PROXY; then
// all_proxy or ALL_PROXY; none for a host in no_proxy or NO_PROXY); empty for none.
std::string proxyFor(std::string_view scheme, const std::string& host,
                     const EnvironmentLookup& environment = processEnvironment);
// The proxy for `address` (its scheme and host as libcurl reads them) from the
// process's environment; empty for none.
std::string proxyFor(const std::string& address);

}  // namespace hoofmark
