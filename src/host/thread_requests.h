// The calls that other threads may make (recording, screenshots, input, the
// window) reach the library's thread here: a queue of requests that the
// library's thread carries out at its next entry into the machine, woken for
// them as for host input. What a request takes from the machine it copies,
// so no other thread ever reads video memory or the host's presenters.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvan::emulated {
class EmulatedPc;
}

namespace quorvan::host {

class Host;

class ThreadRequests {
public:
    using Job = std::function<void(Host&, emulated::EmulatedPc&)>;

    // Made on first use and never destroyed: another thread may still wait
    // in it while the library unloads.
    static ThreadRequests& instance();

    // Any thread but the library's: runs `job` on the library's thread and
    // waits until it has run. False, with the job not run, when no machine
    // serves requests or the program ends first.
    bool runAndWait(Job job);
    // The same without waiting for it.
    bool post(Job job);

    // The library's thread: `host`, which has a machine, serves the requests
    // from now on.
    void serveBy(Host& host);
    // The library's thread: `host` serves no more (its machine went, the
    // program ends); requests waiting are refused.
    void stopServingBy(const Host& host);
    // The library's thread: carries out the requests that came, if `host`
    // serves them.
    void runPending(Host& host, emulated::EmulatedPc& pc);

private:
    struct Request {
        Job job;
        bool answered = false;
        bool refused = false;
    };
    std::shared_ptr<Request> queue(Job job);

    std::mutex mutex_;
    std::condition_variable answered_;
    std::vector<std::shared_ptr<Request>> waiting_;  // in order; no storage while empty
    Host* server_ = nullptr;
};

}  // namespace quorvan::host
