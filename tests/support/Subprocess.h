// Runs a program to its end with the given standard input, and takes its exit
// status and both output streams.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace hoofmark::testing {

struct Finished {
    int exitStatus = -1;  // -1 when killed by a signal
    std::string out;
    std::string err;
};

// env: variables set (or, with an empty value, left out) on top of this process's.
Finished runProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                    const std::filesystem::path& workDir, const std::string& input = "",
                    const std::map<std::string, std::string>& env = {});

}  // namespace hoofmark::testing
