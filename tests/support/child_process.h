// Running code in a real child process and collecting what it wrote to
// standard output and how it ended.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quorvan::testing {

struct ChildResult {
    int exitCode = -1;    // -1 when the child died of a signal
    std::string output;   // standard output
    std::string errors;   // standard error
};

// Forks; the child runs `body` and exits 42 if it returns.
ChildResult runInChild(const std::function<void()>& body);

// In a forked child: sets the extra environment variables (an empty value
// removes the variable) and runs the program; exits 127 when it cannot.
[[noreturn]] void execWithEnvironment(const std::vector<std::string>& argv,
                                      const std::map<std::string, std::string>& env);

// Runs a program with extra environment variables (an empty value removes
// the variable).
ChildResult runProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);

}  // namespace quorvan::testing
