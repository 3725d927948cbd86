/*
 * Forks a child whose standard output and error run into two pipes, and gathers both in the parent
 * until they close. Both entry points fork through one helper and end in one collector; they
 * differ in what the child does, which is to call a function or to replace itself with a program.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace quorvan::testing {

namespace {

// Reads both pipes to their end, then reaps the child.
ChildResult collect(pid_t pid, int outFd, int errFd) {
    ChildResult result;
    // Both pipes are polled together: a child blocked on a full error pipe would never finish if
    // the parent waited on output alone.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                // poll() ignores negative descriptors, so the finished pipe keeps its slot and `i`
                // still tells output from errors.
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? result.output : result.errors).append(buffer, static_cast<size_t>(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

pid_t forkWithPipes(int& outFd, int& errFd) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) std::abort();
    // Text still buffered at the fork would be copied into the child and could come out twice.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]);
        close(out[1]);
        close(err[0]);
        close(err[1]);
        return 0;
    }
    // While the parent holds a write end open, read() never reports the end of the pipe.
    close(out[1]);
    close(err[1]);
    outFd = out[0];
    errFd = err[0];
    return pid;
}

}  // namespace

ChildResult runInChild(const std::function<void()>& body) {
    int outFd = -1, errFd = -1;
    pid_t pid = forkWithPipes(outFd, errFd);
    if (pid == 0) {
        body();
        std::fflush(stdout);
        // _exit skips the exit handlers and static destructors copied from the parent, and stdio's
        // flushing too, hence the fflush before it.
        _exit(42);
    }
    return collect(pid, outFd, errFd);
}

void execWithEnvironment(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    for (const auto& [name, value] : env) {
        if (value.empty()) unsetenv(name.c_str());
        else setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

ChildResult runProgram(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    int outFd = -1, errFd = -1;
    pid_t pid = forkWithPipes(outFd, errFd);
    if (pid == 0) execWithEnvironment(argv, env);
    return collect(pid, outFd, errFd);
}

}  // namespace quorvan::testing
