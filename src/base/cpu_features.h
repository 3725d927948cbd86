// Run-time choice among forms of one routine. Each fast path keeps its
// portable form beside vector forms; a table lists them slowest first, each
// marked whether the running CPU can execute it, and the fastest supported
// form is picked once.
#pragma once

#include <span>

namespace quorvan {

#if defined(__x86_64__) || defined(__i386__)
#define QUORVAN_X86 1
#endif

enum class CpuFeature { Sse2, Ssse3, Avx2, Avx512Vbmi };

// Whether the running CPU has `feature`; always false off x86.
inline bool cpuHas(CpuFeature feature) {
#ifdef QUORVAN_X86
    __builtin_cpu_init();
    switch (feature) {
        case CpuFeature::Sse2: return __builtin_cpu_supports("sse2") != 0;
        case CpuFeature::Ssse3: return __builtin_cpu_supports("ssse3") != 0;
        case CpuFeature::Avx2: return __builtin_cpu_supports("avx2") != 0;
        // Byte permutes across a whole register (and the byte masks of BW).
        case CpuFeature::Avx512Vbmi:
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vbmi");
    }
#endif
    (void)feature;
    return false;
}

// The last supported entry of `kernels`, which lists its forms slowest first
// and the portable one, always supported, at the front.
template <typename Kernel>
const Kernel& fastestSupported(std::span<const Kernel> kernels) {
    const Kernel* chosen = &kernels.front();
    for (const Kernel& k : kernels) {
        if (k.supported) chosen = &k;
    }
    return *chosen;
}

}  // namespace quorvan
