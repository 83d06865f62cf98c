#pragma once

// What the processor offers the text search, asked in this one place for every compiler.
//
// EDITOR_SSE2: sixteen-byte vectors are there at build time (every x86-64 has them).
// EDITOR_AVX2_PATH: a thirty-two-byte path can be compiled beside the plain one, marked
// EDITOR_TARGET_AVX2, and taken at run time where cpuHasAvx2() says so.

#if defined(__SSE2__) || defined(_M_X64)
#define EDITOR_SSE2 1
#include <emmintrin.h>
#else
#define EDITOR_SSE2 0
#endif

#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
#define EDITOR_AVX2_PATH 1
#define EDITOR_TARGET_AVX2 __attribute__((target("avx2")))
#include <immintrin.h>
#else
#define EDITOR_AVX2_PATH 0
#define EDITOR_TARGET_AVX2
#endif

namespace document {

// Whether the processor the program runs on has AVX2; asked once.
inline bool cpuHasAvx2()
{
#if EDITOR_AVX2_PATH
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

// The path the word search takes on this processor: "avx2", "sse2" or "bytes".
inline const char* wordSearchPath()
{
    return cpuHasAvx2() ? "avx2" : EDITOR_SSE2 ? "sse2" : "bytes";
}

} // namespace document
