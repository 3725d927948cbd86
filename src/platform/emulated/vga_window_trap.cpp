#include "platform/emulated/vga_window_trap.h"

#include <atomic>

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__)) && !defined(__EMSCRIPTEN__) && \
    !defined(__SANITIZE_THREAD__)
#define QUORVAN_WINDOW_TRAP 1
#include <cpuid.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <new>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

#include "platform/emulated/x86_executor.h"
#endif

namespace quorvan::emulated {

namespace {

constexpr uint32_t kWindowLinear = 0xA0000;
std::atomic<uint64_t> g_serials{0};
volatile uint64_t g_faultsServed = 0;

void addressingChanged(void* trap, bool moving) { static_cast<VgaWindowTrap*>(trap)->update(moving); }

}  // namespace

#if QUORVAN_WINDOW_TRAP

namespace {

constexpr unsigned kSlots = 8;
std::atomic<VgaWindowTrap*> g_traps[kSlots];
struct sigaction g_previous;
std::atomic<bool> g_installed{false};

// Where the extended register state lies in a signal frame (standard XSAVE
// layout), from CPUID leaf 0Dh.
struct XsaveLayout {
    uint32_t ymmHigh = 0, opmask = 0, zmmHigh = 0, zmmUpper16 = 0;
} g_xsave;

// A run of plain-memory accesses inside the handler that may fault: the
// nested fault returns here.
sigjmp_buf g_probe;
volatile sig_atomic_t g_probing = 0;
// The thread inside the handler, or 0. The decode cache, the registers and
// the jump back are the handler's: a machine's fault on another thread
// waits for them (the handler never waits for anything else).
std::atomic<long> g_handling{0};

long threadId() { return syscall(SYS_gettid); }

// Signal-safe text.
void put(char*& at, const char* text) {
    while (*text) *at++ = *text++;
}
void putHex(char*& at, uint64_t v, unsigned digits) {
    for (unsigned i = digits; i-- > 0;) *at++ = "0123456789abcdef"[(v >> (4 * i)) & 15];
}

// The general registers in the signal frame, in the instruction set's order,
// the instruction pointer, and where the FXSAVE image lies: on i386 Linux
// after the 112 bytes of the legacy FSAVE area that `fpregs` points to.
#if defined(__x86_64__)
constexpr unsigned kRegisters = 16;
constexpr int kOrder[kRegisters] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                                    REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
constexpr int kInstructionPointer = REG_RIP;
constexpr unsigned kFxsaveAt = 0;
constexpr unsigned kVectorRegisters = 16;
#else
constexpr unsigned kRegisters = 8;
constexpr int kOrder[kRegisters] = {REG_EAX, REG_ECX, REG_EDX, REG_EBX, REG_ESP, REG_EBP, REG_ESI, REG_EDI};
constexpr int kInstructionPointer = REG_EIP;
constexpr unsigned kFxsaveAt = 112;
constexpr unsigned kVectorRegisters = 8;
#endif

// A register of the frame as an unsigned value (greg_t is signed, and 32
// bits wide on i386).
uint64_t fromFrame(greg_t g) { return static_cast<uint64_t>(static_cast<uintptr_t>(g)); }

template <typename T>
T* hostPointer(uint64_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

// The register file of the interrupted thread, and the window's bytes
// through the VGA logic.
class SignalContext final : public X86Context {
public:
    SignalContext(VgaWindowTrap& trap, ucontext_t& uc) : trap_(trap), uc_(uc) {
        for (unsigned i = 0; i < kRegisters; ++i) gpr[i] = fromFrame(uc.uc_mcontext.gregs[kOrder[i]]);
        rip = fromFrame(uc.uc_mcontext.gregs[kInstructionPointer]);
        flags = fromFrame(uc.uc_mcontext.gregs[REG_EFL]);
        fp_ = reinterpret_cast<uint8_t*>(uc.uc_mcontext.fpregs) + kFxsaveAt;
#if !defined(__x86_64__)
        // The FSAVE area's last word is 0 where the FXSAVE image follows it,
        // FFFFh on a processor without one (and so without SSE to emulate).
        uint16_t legacyOnly;
        std::memcpy(&legacyOnly, fp_ - 2, 2);
        if (legacyOnly != 0) fp_ = nullptr;
#endif
        // The registers cannot change while instructions are emulated (ports
        // are reached through calls, which end the run): where they pass
        // a written byte through as it is (write mode 0 without rotation,
        // function, set/reset or bit mask, the planes in the window's own
        // order), the byte goes straight to the enabled planes, as
        // VgaMemory::write would put it there.
        const VgaMemoryUnit& vga = trap.vga();
        if (!vga.sequencer.chain4() && !vga.sequencer.oddEvenWrites() && vga.graphics.writeMode() == 0 &&
            vga.graphics.rotateCount() == 0 && vga.graphics.logicalFunction() == 0 &&
            (vga.graphics.enableSetReset() & 0x0F) == 0 && vga.graphics.bitMask() == 0xFF)
            passThroughPlanes_ = vga.sequencer.mapMask() & 0x0F;
        uint32_t magic = 0;
        if (fp_) std::memcpy(&magic, fp_ + 464, 4);
        if (magic == 0x46505853u) {  // FP_XSTATE_MAGIC1: an XSAVE image follows
            std::memcpy(&features_, fp_ + 464 + 8, 8);
            xsave_ = true;
        }
    }
    void commit() {
        x86SettleFlags(*this);
        for (unsigned i = 0; i < kRegisters; ++i) uc_.uc_mcontext.gregs[kOrder[i]] = static_cast<greg_t>(gpr[i]);
        uc_.uc_mcontext.gregs[kInstructionPointer] = static_cast<greg_t>(rip);
        uc_.uc_mcontext.gregs[REG_EFL] = static_cast<greg_t>(flags);
    }

    // The program's own accesses, which its instrumentation (if any) has
    // checked already: not checked again here, where they may be the
    // sanitizer's own shadow reads.
    [[gnu::no_sanitize_address]] bool read(uint64_t address, uint8_t* out, unsigned n) override {
        if (const VgaWindowTrap::Span* s = within(address, n)) {
            const uint32_t offset = s->offset + static_cast<uint32_t>(address - s->host);
            for (unsigned i = 0; i < n; ++i) out[i] = trap_.memory().read(offset + i);
            return true;
        }
        bool window = false;
        for (unsigned i = 0; i < n; ++i) {
            if (const VgaWindowTrap::Span* s = within(address + i, 1)) {
                out[i] = trap_.memory().read(s->offset + static_cast<uint32_t>(address + i - s->host));
                window = true;
            } else {
                out[i] = *hostPointer<const volatile uint8_t>(address + i);
            }
        }
        return window;
    }
    [[gnu::no_sanitize_address]] bool write(uint64_t address, const uint8_t* in, unsigned n) override {
        if (const VgaWindowTrap::Span* s = within(address, n)) {
            const uint32_t offset = s->offset + static_cast<uint32_t>(address - s->host);
            if (passThroughPlanes_) {
                VgaMemory& memory = trap_.memory();
                const uint32_t at = offset - trap_.windowStart();
                for (unsigned i = 0; i < n; ++i)
                    for (unsigned p = 0; p < 4; ++p)
                        if ((passThroughPlanes_ >> p) & 1) memory.setPlane(p, at + i, in[i]);
                return true;
            }
            for (unsigned i = 0; i < n; ++i) trap_.memory().write(offset + i, in[i]);
            return true;
        }
        bool window = false;
        for (unsigned i = 0; i < n; ++i) {
            if (const VgaWindowTrap::Span* s = within(address + i, 1)) {
                trap_.memory().write(s->offset + static_cast<uint32_t>(address + i - s->host), in[i]);
                window = true;
            } else {
                *hostPointer<volatile uint8_t>(address + i) = in[i];
            }
        }
        return window;
    }

    void vectorRead(unsigned reg, uint8_t out[64]) override {
        std::memset(out, 0, 64);
        if (reg < kVectorRegisters) {
            if (component(1, false)) std::memcpy(out, fp_ + 160 + 16 * reg, 16);
            if (uint8_t* y = component(2, false)) std::memcpy(out + 16, y + 16 * reg, 16);
            if (uint8_t* z = component(6, false)) std::memcpy(out + 32, z + 32 * reg, 32);
        } else if (uint8_t* z = component(7, false)) {
            std::memcpy(out, z + 64 * (reg - 16), 64);
        }
    }
    void vectorWrite(unsigned reg, const uint8_t* in, unsigned n, unsigned clearTo) override {
        uint8_t v[64];
        vectorRead(reg, v);
        std::memcpy(v, in, n);
        if (clearTo > n) std::memset(v + n, 0, clearTo - n);
        if (reg < kVectorRegisters) {
            if (component(1, true)) std::memcpy(fp_ + 160 + 16 * reg, v, 16);
            if (uint8_t* y = component(2, true)) std::memcpy(y + 16 * reg, v + 16, 16);
            if (uint8_t* z = component(6, true)) std::memcpy(z + 32 * reg, v + 32, 32);
        } else if (uint8_t* z = component(7, true)) {
            std::memcpy(z + 64 * (reg - 16), v, 64);
        }
    }
    uint64_t opmask(unsigned k) override {
        uint64_t v = 0;
        if (uint8_t* m = component(5, false)) std::memcpy(&v, m + 8 * k, 8);
        return v;
    }

    // The span that holds all of [address, address + n), or null.
    const VgaWindowTrap::Span* within(uint64_t address, unsigned n) const {
        const VgaWindowTrap::Span* s = spans_;
        for (unsigned i = 0; i < spanCount_; ++i) {
            if (address - s[i].host < s[i].size && address + n - s[i].host <= s[i].size) return &s[i];
        }
        return nullptr;
    }

private:
    // State component `c` of the frame, or null where it is in its initial
    // state (all zero) and `forWrite` is false. A write brings it out of it.
    uint8_t* component(unsigned c, bool forWrite) {
        if (!fp_) return nullptr;
        if (c == 1 && !xsave_) return fp_;
        if (!xsave_ || !((features_ >> c) & 1)) return nullptr;
        uint32_t offset = 0, bytes = 0;
        switch (c) {
            case 1: offset = 160, bytes = 256; break;
            case 2: offset = g_xsave.ymmHigh, bytes = 256; break;
            case 5: offset = g_xsave.opmask, bytes = 64; break;
            case 6: offset = g_xsave.zmmHigh, bytes = 512; break;
            default: offset = g_xsave.zmmUpper16, bytes = 1024; break;
        }
        if (!offset) return nullptr;
        uint64_t inUse;
        std::memcpy(&inUse, fp_ + 512, 8);
        if (!((inUse >> c) & 1)) {
            if (!forWrite) return nullptr;
            std::memset(fp_ + offset, 0, bytes);
            inUse |= uint64_t{1} << c;
            std::memcpy(fp_ + 512, &inUse, 8);
        }
        return c == 1 ? fp_ : fp_ + offset;
    }

    VgaWindowTrap& trap_;
    const VgaWindowTrap::Span* spans_ = trap_.spans();
    unsigned spanCount_ = trap_.spanCount();
    ucontext_t& uc_;
    uint8_t* fp_;  // the FXSAVE image, and an XSAVE image's header after it
    uint64_t features_ = 0;
    bool xsave_ = false;
    uint8_t passThroughPlanes_ = 0;  // 0: every byte through VgaMemory::write
};

// Decoded instructions by address, so that a loop decodes once.
struct DecodeCache {
    struct Entry {
        uint64_t rip = 0;
        uint64_t bytes = 0;
        X86Instruction in;
        X86Handler run = nullptr;
        Entry* after = nullptr;  // the instruction that ran after this one last time
    };
    static constexpr unsigned kEntries = 256;
    Entry entries[kEntries];

    Entry* find(uint64_t rip) {
        Entry& e = entries[(rip ^ (rip >> 8)) % kEntries];
        uint64_t bytes;
        std::memcpy(&bytes, hostPointer<const void>(rip), 8);
        if (e.rip == rip && e.bytes == bytes && e.in.length) return &e;
        if (!decodeX86(hostPointer<const uint8_t>(rip), e.in)) {
            e.rip = 0;
            return nullptr;
        }
        e.rip = rip;
        e.bytes = bytes;
        e.run = x86HandlerFor(e.in);
        return &e;
    }
} g_cache;

[[noreturn]] void unknownInstruction(const SignalContext& cpu, uint64_t address) {
    char line[192];
    char* at = line;
    put(at, "quorvan: the instruction at 0x");
    putHex(at, cpu.rip, 16);
    put(at, " (bytes");
    const auto* code = hostPointer<const uint8_t>(cpu.rip);
    for (unsigned i = 0; i < 15; ++i) {
        *at++ = ' ';
        putHex(at, code[i], 2);
    }
    put(at, ") touches VGA memory at 0x");
    putHex(at, address, 16);
    put(at, " in a way this machine cannot carry out\n");
    (void)!::write(2, line, static_cast<size_t>(at - line));
    _exit(134);
}

void passOn(int sig, siginfo_t* info, void* context) {
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) return g_previous.sa_sigaction(sig, info, context);
    } else if (g_previous.sa_handler == SIG_IGN) {
        return;
    } else if (g_previous.sa_handler != SIG_DFL) {
        return g_previous.sa_handler(sig);
    }
    // The default: fault again, now without us, and end as the fault would.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGSEGV, &fallback, nullptr);
}

VgaWindowTrap* trapAt(uintptr_t address, long thread) {
    VgaWindowTrap* best = nullptr;
    for (auto& slot : g_traps) {
        VgaWindowTrap* t = slot.load(std::memory_order_acquire);
        if (!t || t->owner() != thread || (best && best->serial() > t->serial())) continue;
        for (unsigned i = 0; i < t->spanCount(); ++i) {
            if (address - t->spans()[i].host < t->spans()[i].size) {
                best = t;
                break;
            }
        }
    }
    return best;
}

// Carries out the faulting instruction, then the ones after it while they
// keep reaching the window.
// The registers live outside the handler's frame, so that they keep their
// values across the jump back from a faulting plain access. One at a time:
// faults inside the handler are not emulated.
alignas(SignalContext) unsigned char g_context[sizeof(SignalContext)];

// The registers of the fault being served: read from the global after the
// jump back rather than kept in a local across it.
SignalContext& serving() { return *std::launder(reinterpret_cast<SignalContext*>(g_context)); }

void emulate(VgaWindowTrap& trap, ucontext_t& uc, uintptr_t faultAddress) {
    new (g_context) SignalContext(trap, uc);
    constexpr unsigned kPlainRun = 64;  // instructions without a window access before resuming natively
    // The executor changes registers only after an instruction's memory
    // accesses: when one faults, `cpu` is as before that instruction.
    if (sigsetjmp(g_probe, 0)) {
        // An access to plain memory faulted: the program's own fault.
        g_probing = 0;
        SignalContext& cpu = serving();
        if (cpu.rip == fromFrame(uc.uc_mcontext.gregs[kInstructionPointer])) unknownInstruction(cpu, faultAddress);
        cpu.commit();
        return;
    }
    SignalContext& cpu = serving();
    g_probing = 1;
    DecodeCache::Entry* in = g_cache.find(cpu.rip);
    if (!in || executeX86(in->in, cpu) != X86Step::Window) {
        g_probing = 0;
        unknownInstruction(cpu, faultAddress);
    }
    DecodeCache::Entry* last = in;
    for (unsigned plain = 0; plain < kPlainRun;) {
        // A loop's next instruction is the one that came next last time:
        // no look-up. The code was checked when the entry was made.
        DecodeCache::Entry* next = last->after;
        if (!next || next->rip != cpu.rip) {
            next = g_cache.find(cpu.rip);
            if (!next) break;
            last->after = next;
        }
        last = next;
        in = next;
        const X86Step step = in->run(in->in, cpu);
        if (step == X86Step::Unsupported) break;
        plain = step == X86Step::Window ? 0 : plain + 1;
    }
    g_probing = 0;
    cpu.commit();
}

void onFault(int sig, siginfo_t* info, void* context) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(info->si_addr);
    const long thread = threadId();
    if (g_handling.load(std::memory_order_acquire) == thread) {
        // A fault inside the handler: a plain access of the program's, or
        // the handler's own, which is never emulated.
        if (g_probing) siglongjmp(g_probe, 1);
        return passOn(sig, info, context);
    }
    VgaWindowTrap* trap = info->si_code == SEGV_ACCERR ? trapAt(address, thread) : nullptr;
    if (!trap) return passOn(sig, info, context);
    long idle = 0;
    while (!g_handling.compare_exchange_weak(idle, thread, std::memory_order_acquire)) idle = 0;
    g_faultsServed = g_faultsServed + 1;
    emulate(*trap, *static_cast<ucontext_t*>(context), address);
    g_handling.store(0, std::memory_order_release);
}

// Around fork: the child's copy of memory is made from unprotected pages
// (memory_views.cpp), then both sides protect their windows again, the
// child's for its own thread.
void beforeFork() {
    for (auto& slot : g_traps) {
        if (VgaWindowTrap* t = slot.load(std::memory_order_acquire)) t->update(true);
    }
}
void afterFork() {
    for (auto& slot : g_traps) {
        if (VgaWindowTrap* t = slot.load(std::memory_order_acquire)) t->update(false);
    }
}

void installHandler() {
    if (g_installed.exchange(true)) return;
    pthread_atfork(&beforeFork, &afterFork, &afterFork);
    unsigned a, b, c, d;
    auto offsetOf = [&](unsigned component) -> uint32_t {
        if (__get_cpuid_max(0, nullptr) < 0xD) return 0;
        __cpuid_count(0xD, component, a, b, c, d);
        return a ? b : 0;
    };
    g_xsave.ymmHigh = offsetOf(2);
    g_xsave.opmask = offsetOf(5);
    g_xsave.zmmHigh = offsetOf(6);
    g_xsave.zmmUpper16 = offsetOf(7);
    struct sigaction action = {};
    action.sa_sigaction = &onFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_previous);
}

}  // namespace

// Valgrind's own signal frames do not carry the registers as the kernel
// lays them out: there the window stays plain memory.
bool VgaWindowTrap::available() {
    static const bool usable = !RUNNING_ON_VALGRIND;
    return usable;
}
uint64_t VgaWindowTrap::faultsServed() { return g_faultsServed; }

VgaWindowTrap::VgaWindowTrap(const MemoryViews& views, VgaMemoryUnit& vga)
    : views_(views), vga_(vga), memory_(vga.memory), serial_(++g_serials) {
    if (!available()) return;
    installHandler();
    for (auto& slot : g_traps) {
        VgaWindowTrap* empty = nullptr;
        if (slot.compare_exchange_strong(empty, this)) break;
    }
    memory_.setAddressingListener(&addressingChanged, this);
    update(false);
}

VgaWindowTrap::~VgaWindowTrap() {
    if (!available()) return;
    memory_.setAddressingListener(nullptr, nullptr);
    unprotect();
    for (auto& slot : g_traps) {
        VgaWindowTrap* self = this;
        if (slot.compare_exchange_strong(self, nullptr)) break;
    }
}

void VgaWindowTrap::protect(uint32_t start, uint32_t length) {
    MemoryViews::HostSpan spans[kMaxSpans];
    const size_t n = views_.hostSpans(kWindowLinear + start, length, spans, kMaxSpans);
    owner_ = threadId();
    for (size_t i = 0; i < n; ++i) {
        spans_[i] = {reinterpret_cast<uintptr_t>(spans[i].host), spans[i].linear - kWindowLinear, spans[i].size};
        mprotect(spans[i].host, spans[i].size, PROT_NONE);
    }
    std::atomic_signal_fence(std::memory_order_seq_cst);
    spanCount_ = static_cast<unsigned>(n);
    start_ = start;
    length_ = length;
}

void VgaWindowTrap::unprotect() {
    if (!spanCount_) return;
    // Only the views mapped now: one dropped for a newer machine is that
    // machine's.
    MemoryViews::HostSpan spans[kMaxSpans];
    const size_t n = views_.hostSpans(kWindowLinear + start_, length_, spans, kMaxSpans);
    for (size_t i = 0; i < n; ++i) mprotect(spans[i].host, spans[i].size, PROT_READ | PROT_WRITE);
    spanCount_ = 0;
    start_ = length_ = 0;
}

void VgaWindowTrap::beginPlain() {
    if (plainDepth_++ == 0) unprotect();
}

void VgaWindowTrap::endPlain() {
    if (--plainDepth_ == 0) update(false);
}

void VgaWindowTrap::update(bool moving) {
    if (moving) return unprotect();
    if (plainDepth_) return;  // endPlain() protects what the addressing gives then
    uint32_t start, length;
    memory_.trappedRange(start, length);
    if (spanCount_ && start == start_ && length == length_) return;
    unprotect();
    if (length) protect(start, length);
}

#else

bool VgaWindowTrap::available() { return false; }
uint64_t VgaWindowTrap::faultsServed() { return g_faultsServed; }

VgaWindowTrap::VgaWindowTrap(const MemoryViews& views, VgaMemoryUnit& vga)
    : views_(views), vga_(vga), memory_(vga.memory), serial_(++g_serials) {
    (void)&addressingChanged;
}

VgaWindowTrap::~VgaWindowTrap() = default;

void VgaWindowTrap::update(bool) {}
void VgaWindowTrap::beginPlain() {}
void VgaWindowTrap::endPlain() {}
void VgaWindowTrap::protect(uint32_t, uint32_t) {}
void VgaWindowTrap::unprotect() {}

#endif

}  // namespace quorvan::emulated
