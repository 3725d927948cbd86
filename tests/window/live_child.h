// A child program that a test talks to while it runs: lines in on its
// standard input, lines out of its standard output, standard error kept.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvan::testing {

// In a child just forked from `parent`: the kernel sends the child `signal`
// when the parent's thread ends, however it ends (a failed assertion that
// exits, a crash, a kill by the test runner's timeout), so that no X server
// or client outlives its test.
void endWithParent(pid_t parent, int signal);

class LiveChild {
public:
    // Starts `argv` with extra environment variables (an empty value removes
    // the variable).
    LiveChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env);
    ~LiveChild();
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    // The next line of standard output, or nothing when none came in time.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    void writeLine(const std::string& line);
    void closeInput();
    // Waits for the end: the exit code, -1 for a signal, nothing on timeout.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    // Everything the child wrote to standard output and standard error; a
    // signal that ended the child is named at the end of the errors.
    const std::string& output() const { return output_; }
    const std::string& errors() const { return errors_; }

private:
    void readAvailable(int waitMs);

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::string output_, errors_;
    size_t consumed_ = 0;
    std::optional<int> exitCode_;
};

}  // namespace quorvan::testing
