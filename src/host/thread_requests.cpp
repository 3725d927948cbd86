/*
 * Hands jobs from other threads to the thread of the serving host. runAndWait and post put a job
 * on one mutex-guarded list and wake the machine; runPending takes the list and runs the jobs in
 * order. Jobs are accepted only between serveBy and stopServingBy, which refuses those still
 * waiting.
 */
#include "host/thread_requests.h"

#include <new>
#include <utility>

#include "host/host.h"

namespace quorvan::host {

ThreadRequests& ThreadRequests::instance() {
    // In the module's own storage, never destroyed and holding no heap while
    // idle, so that an unloaded module leaves nothing behind.
    alignas(ThreadRequests) static unsigned char storage[sizeof(ThreadRequests)];
    static ThreadRequests* const requests = new (storage) ThreadRequests();
    return *requests;
}

std::shared_ptr<ThreadRequests::Request> ThreadRequests::queue(Job job) {
    // Called with the mutex held.
    if (!server_) return nullptr;
    auto request = std::make_shared<Request>();
    request->job = std::move(job);
    waiting_.push_back(request);
    server_->wakeMachine();
    return request;
}

bool ThreadRequests::runAndWait(Job job) {
    std::unique_lock lock(mutex_);
    std::shared_ptr<Request> request = queue(std::move(job));
    if (!request) return false;
    // Sleeping releases the mutex. Each waiter tests its own request, since an answer to one wakes
    // them all.
    answered_.wait(lock, [&] { return request->answered; });
    return !request->refused;
}

bool ThreadRequests::post(Job job) {
    std::lock_guard lock(mutex_);
    return queue(std::move(job)) != nullptr;
}

void ThreadRequests::serveBy(Host& host) {
    std::lock_guard lock(mutex_);
    server_ = &host;
    if (!waiting_.empty()) server_->wakeMachine();
}

void ThreadRequests::stopServingBy(const Host& host) {
    std::lock_guard lock(mutex_);
    // A host already replaced as server must not refuse requests meant for its successor.
    if (server_ != &host) return;
    server_ = nullptr;
    for (const auto& request : waiting_) {
        request->refused = true;
        request->answered = true;
    }
    std::vector<std::shared_ptr<Request>>().swap(waiting_);
    answered_.notify_all();
}

void ThreadRequests::runPending(Host& host, emulated::EmulatedPc& pc) {
    std::vector<std::shared_ptr<Request>> taken;
    {
        std::lock_guard lock(mutex_);
        if (server_ != &host || waiting_.empty()) return;
        // Taken under the lock but run without it, so other threads can queue meanwhile; what they
        // add waits for the next call.
        taken.swap(waiting_);
    }
    for (const auto& request : taken) {
        request->job(host, pc);
        std::lock_guard lock(mutex_);
        request->answered = true;
        answered_.notify_all();
    }
}

}  // namespace quorvan::host
