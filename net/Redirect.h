// The redirect rule both page clients follow: where a Location leads, and which
// redirects are refused before any request goes to their address.
#pragma once

#include <string>

namespace hoofmark {

// Redirects followed for a page at most.
inline constexpr int kMaxRedirects = 20;

// Why the redirect to `next` (an address already resolved), after `redirects`
// redirects of the page so far, is not followed; empty when it is.
std::string redirectRefusal(const std::string& next, int redirects);

// Where a Location header leads from the address `current`, as libcurl resolves
// it: blanks and tabs around it left out; an address with a scheme (`http:`, `data:`,
// `javascript:`...) as it is, its scheme in lower case and `file:/x` as `file:///x`; else resolved
// against current's scheme, host and path.
std::string resolvedLocation(const std::string& current, const std::string& location);

}  // namespace hoofmark
