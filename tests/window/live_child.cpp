/*
 * Runs a program as a forked child with its three standard streams on pipes, so that a test can
 * exchange lines with it. Nothing is read in the background: readLine and wait both pull bytes
 * through readAvailable into the two buffers, so the child's output moves only while one of them
 * runs. Once wait has collected an exit code it is kept, and later waits and the destructor use it
 * instead of reaping the child again.
 */
#include "window/live_child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "support/child_process.h"

namespace quorvan::testing {

void endWithParent(pid_t parent, int signal) {
    prctl(PR_SET_PDEATHSIG, signal);
    // The parent may have gone before the request was made.
    if (getppid() != parent) _exit(127);
}

LiveChild::LiveChild(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) std::abort();
    // Taken before the fork: a child asking for its parent later could already get the process
    // that adopted it.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        endWithParent(parent, SIGKILL);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must not keep in[1]: holding a write end of its own input, it would never see
        // that input end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        execWithEnvironment(argv, env);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    out_ = out[0];
    err_ = err[0];
    // Holds for the whole test process: a write to a child that has gone then returns an error
    // instead of killing the test.
    signal(SIGPIPE, SIG_IGN);
}

LiveChild::~LiveChild() {
    // A child that reads until end of input can now finish by itself; one still running after 3 s
    // is killed and reaped.
    closeInput();
    if (!exitCode_ && pid_ > 0) {
        if (!wait(std::chrono::milliseconds(3000))) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
}

void LiveChild::readAvailable(int waitMs) {
    pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    if (poll(fds, 2, waitMs) <= 0) return;
    char buffer[4096];
    for (int i = 0; i < 2; ++i) {
        // A hang-up can come with bytes still in the pipe, so it is read too; at the end read
        // gives 0 and nothing is appended.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) (i == 0 ? output_ : errors_).append(buffer, static_cast<size_t>(n));
    }
}

std::optional<std::string> LiveChild::readLine(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // output_ is never trimmed, only the offset moves: after "ready\n" consumed_ goes from 0
        // to 6. A line without its newline yet stays for a later call.
        size_t end = output_.find('\n', consumed_);
        if (end != std::string::npos) {
            std::string line = output_.substr(consumed_, end - consumed_);
            consumed_ = end + 1;
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        readAvailable(static_cast<int>(std::min<long>(left.count(), 50)));
    }
}

void LiveChild::writeLine(const std::string& line) {
    if (in_ < 0) return;
    std::string text = line + "\n";
    if (::write(in_, text.data(), text.size()) < 0) {
        // The child has gone; what it left is in its output.
    }
}

void LiveChild::closeInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

std::optional<int> LiveChild::wait(std::chrono::milliseconds timeout) {
    if (exitCode_) return exitCode_;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Reading while waiting keeps a talkative child from blocking on a full pipe and never
        // ending. It also comes before the deadline check, so a timeout of 0 still looks once.
        readAvailable(20);
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            // Collect what is still in the pipes.
            for (int i = 0; i < 20; ++i) readAvailable(5);
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (WIFSIGNALED(status)) errors_ += "[ended by signal " + std::to_string(WTERMSIG(status)) + "]\n";
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    }
}

}  // namespace quorvan::testing
