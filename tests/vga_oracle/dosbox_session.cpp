/*
 * Plays one case on DOSBox and brings back its screenshot. runOnDosbox assembles the program with
 * nasm, starts an Xvfb for it, runs DOSBox on that display, waits for the marker file, and then
 * presses the screenshot key through xdotool until a picture turns up. Each of these programs is a
 * Child, so whichever way the function returns, what still runs is killed. DOSBox is declared
 * after Xvfb and so is destroyed first, while its display still exists. Their output goes to log
 * files, whose ends become part of the error texts.
 */
#include "dosbox_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "com_program.h"

namespace quorvan::oracle {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// A child in a process group of its own: the group is killed when this ends.
class Child {
public:
    // `keepFd` stays open in the child (-1: none); output goes to `logPath`.
    Child(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath,
          int keepFd = -1) {
        // A failed fork leaves -1 here, which the other methods treat as a child that has ended:
        // running() gives false and wait() gives -1.
        pid_ = fork();
        if (pid_ != 0) return;
        // Makes the child's pid its group's id as well, so that kill(-pid_) also reaches processes
        // it starts.
        setpgid(0, 0);
        // Covers the case where the parent dies without running the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Appending matters because nasm, DOSBox and every xdotool share one log.
        int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) dup2(null, 0);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        // Descriptors inherited from the parent are closed here, among them the pipe's read end in
        // Xvfb; 0 to 2 already point at /dev/null and the log.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepFd) close(fd);
        }
        // putenv keeps the pointer instead of copying, which works because the strings live in the
        // child's memory until execvp replaces it.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stream buffers copied
        // from the parent; 127 is the shell's code for a command not found.
        _exit(127);
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether it still runs (reaping it when it has ended).
    bool running() {
        if (pid_ <= 0) return false;
        if (waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
        kill(-pid_, SIGKILL);
        // Forgetting the pid keeps a later stop() from signalling a process that has since been
        // given the same number.
        pid_ = -1;
        return false;
    }
    // The exit code once it ended within `timeout`; -1 when it had to be killed.
    int wait(std::chrono::milliseconds timeout) {
        auto deadline = Clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                kill(-pid_, SIGKILL);  // anything it left behind in its group
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (Clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        stop();
        return -1;
    }
    void stop() {
        if (pid_ <= 0) return;
        kill(-pid_, SIGKILL);
        // The group may not exist yet if the child has not reached setpgid, so the child is also
        // killed by its own pid. The blocking waitpid then reaps it.
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    // The comparison includes dirs.size() so that an empty last entry counts: "/bin:" tries /bin
    // and then the bare program name, which means the current directory, as PATH defines it.
    for (size_t start = 0; start <= dirs.size();) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        fs::path candidate = fs::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The directory mounted as C: is a host directory, so the marker the program creates there is
// visible to runOnDosbox. c.machine is inserted as it stands; readCase admits only two names.
std::string configuration(const Case& c, const fs::path& dir) {
    // Silent, fixed speed, the picture unscaled: the screenshot is the
    // adapter's picture as DOSBox renders it.
    return "[sdl]\nfullscreen=false\noutput=surface\nwindowresolution=original\nautolock=false\nwaitonerror=false\n"
           "[dosbox]\nmachine=" + c.machine + "\ncaptures=" + (dir / "captures").string() + "\nmemsize=4\n"
           "[render]\nframeskip=0\naspect=false\nscaler=none\n"
           "[cpu]\ncore=normal\ncputype=auto\ncycles=fixed 20000\n"
           "[mixer]\nnosound=true\n[sblaster]\nsbtype=none\n[gus]\ngus=false\n"
           "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n[midi]\nmpu401=none\n"
           "[dos]\nxms=false\nems=false\numb=false\n"
           "[autoexec]\nmount c " + (dir / "c").string() + "\nc:\nCASE.COM\n";
}

// Starts Xvfb; its display name, or "" when it does not come up.
std::string startXvfb(std::unique_ptr<Child>& xvfb, const fs::path& dir) {
    int ready[2];
    if (pipe(ready) != 0) return "";
    // With -displayfd, Xvfb chooses a free display number itself and writes it with a newline once
    // it is ready, so parallel runs do not collide.
    xvfb = std::make_unique<Child>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "1024x768x24",
                                 "-nolisten", "tcp", "-noreset"},
        std::vector<std::string>{}, (dir / "xvfb.log").string(), ready[1]);
    // With this copy open, the read below would not see the end of the pipe if Xvfb died, and
    // would sit out the 10 second poll.
    close(ready[1]);
    std::string number;
    pollfd p{ready[0], POLLIN, 0};
    char ch = 0;
    while (poll(&p, 1, 10000) > 0 && read(ready[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(ready[0]);
    return number.empty() ? "" : ":" + number;
}

std::string tail(const fs::path& log) {
    std::ifstream in(log);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.size() > 600) text = "..." + text.substr(text.size() - 600);
    return text;
}

}  // namespace

std::string missingTools() {
    std::string missing;
    for (const char* tool : {"dosbox", "nasm", "Xvfb", "xdotool"}) {
        if (!onPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    }
    return missing;
}

bool runOnDosbox(const Case& c, const std::string& workDir, testing::PngPicture& picture, std::string& error) {
    fs::path dir = workDir;
    std::error_code ec;
    // Everything in workDir is deleted: a marker or screenshot left from an earlier run would be
    // taken for this one's.
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "c", ec);
    fs::create_directories(dir / "captures", ec);
    fs::create_directories(dir / "home", ec);
    {
        // Each temporary stream is closed at the end of its statement, so both files are complete
        // before nasm and DOSBox open them.
        std::ofstream(dir / "case.asm") << comSource(c, "DONE.TXT");
        std::ofstream(dir / "dosbox.conf") << configuration(c, dir);
    }
    fs::path log = dir / "session.log";
    Child nasm({"nasm", "-f", "bin", "-o", (dir / "c" / "CASE.COM").string(), (dir / "case.asm").string()}, {},
               log.string());
    if (nasm.wait(std::chrono::seconds(20)) != 0) {
        error = "nasm cannot assemble " + (dir / "case.asm").string() + ":\n" + tail(log);
        return false;
    }

    std::unique_ptr<Child> xvfb;
    std::string display = startXvfb(xvfb, dir);
    if (display.empty()) {
        error = "Xvfb does not start:\n" + tail(dir / "xvfb.log");
        return false;
    }
    std::vector<std::string> env{"DISPLAY=" + display, "HOME=" + (dir / "home").string(), "SDL_AUDIODRIVER=dummy"};
    Child dosbox({"dosbox", "-conf", (dir / "dosbox.conf").string(), "-noconsole"}, env, log.string());

    // One limit of 20 seconds covers the program's run, the screenshot and reading it.
    auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!fs::exists(dir / "c" / "DONE.TXT")) {
        if (!dosbox.running()) {
            error = "DOSBox ended before the program drew its picture:\n" + tail(log);
            return false;
        }
        if (Clock::now() >= deadline) {
            error = "DOSBox did not run the program to its end within 20 s:\n" + tail(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // DOSBox takes the screenshot at the next frame it renders after the key.
    fs::path shot;
    while (shot.empty()) {
        if (Clock::now() >= deadline) {
            error = "DOSBox wrote no screenshot:\n" + tail(log);
            return false;
        }
        Child key({"xdotool", "search", "--name", "DOSBox", "key", "--window", "%1", "ctrl+F5"}, env, log.string());
        // The result is ignored, since a key press that came to nothing is simply repeated: the
        // loop below looks for a picture for about a second (50 times 20 ms) before the next try.
        key.wait(std::chrono::seconds(5));
        for (int i = 0; i < 50 && shot.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            for (const auto& entry : fs::directory_iterator(dir / "captures", ec)) {
                if (entry.path().extension() == ".png") shot = entry.path();
            }
        }
    }
    // DOSBox may still be writing the file: read it once its size stays put.
    std::string cause;
    uintmax_t size = 0;
    // The first pass cannot succeed, because `size` starts at 0 and `now` must be above 0 and
    // equal to it. Sizes of 4096, 9000 and 9000 lead to a read on the third pass; if the picture
    // does not decode, the loop tries again until the deadline.
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        uintmax_t now = fs::file_size(shot, ec);
        if (!ec && now > 0 && now == size && testing::readPngPicture(shot.string(), picture, cause)) break;
        size = ec ? 0 : now;
        if (Clock::now() >= deadline) {
            error = "DOSBox's screenshot cannot be read: " + cause;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

}  // namespace quorvan::oracle
