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
#if defined(__aarch64__)
#define QUORVAN_ARM64 1
#include <sys/auxv.h>
#endif
#if defined(__wasm_simd128__)
#define QUORVAN_WASM_SIMD 1
#endif
// The SSE2 and SSSE3 forms build on x86 and, through emscripten's SSE
// headers (-msimd128 -msse2 -mssse3), as 128-bit WebAssembly vector code;
// the AVX2 and AVX-512 forms only on x86.
#if defined(QUORVAN_X86) || (defined(QUORVAN_WASM_SIMD) && defined(__SSSE3__))
#define QUORVAN_SSE 1
#endif

// The target attribute of an SSE2 or SSSE3 form: on x86 the function is
// compiled for that extension alone; in WebAssembly the whole build has them.
#if defined(QUORVAN_X86)
#define QUORVAN_TARGET_SSE2 __attribute__((target("sse2")))
#define QUORVAN_TARGET_SSSE3 __attribute__((target("ssse3")))
#else
#define QUORVAN_TARGET_SSE2
#define QUORVAN_TARGET_SSSE3
#endif

enum class CpuFeature { Sse2, Ssse3, Avx2, Avx512Vbmi, Neon, Sve, Simd128 };

// Whether the running CPU has `feature`; each architecture answers for its
// own features and false for the others.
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
        default: return false;
    }
#elif defined(QUORVAN_ARM64)
    // Advanced SIMD is part of every AArch64 Linux system; the kernel still
    // reports it, and SVE beside it.
    const unsigned long hwcap = getauxval(AT_HWCAP);
    switch (feature) {
        case CpuFeature::Neon: return (hwcap & HWCAP_ASIMD) != 0;
        case CpuFeature::Sve: return (hwcap & HWCAP_SVE) != 0;
        default: return false;
    }
#elif defined(QUORVAN_WASM_SIMD)
    // A module built with SIMD loads only where the engine runs it; the SSE
    // forms are its 128-bit vector operations.
    switch (feature) {
        case CpuFeature::Simd128: return true;
#ifdef QUORVAN_SSE
        case CpuFeature::Sse2:
        case CpuFeature::Ssse3: return true;
#endif
        default: return false;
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
