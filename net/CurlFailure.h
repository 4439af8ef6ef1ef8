// The cause of a failed libcurl transfer in a player's words, told apart by curl's
// codes (never by the words of its messages, which change from version to version).
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hoofmark {

// What the cause is read from beside curl's code: the transfer's last request.
struct CurlFailure {
    const std::string& address;      // where it went
    const std::string& proxy;        // the proxy it went through; empty for none
    const char* errorText;           // curl's error buffer
    const std::string& bodyFailure;  // why the body was refused; empty when it was not
    bool inHeaders;                  // still reading header lines
    std::size_t headerBytes;         // of them so far
    std::int64_t maxPageBytes;
    std::chrono::milliseconds timeout;
};

std::string causeOfCurlFailure(CURLcode code, const CurlFailure& f);

}  // namespace hoofmark
