// The lanes of a 16-byte vector of comparison results, all ones or all
// zeros each, as one bit a lane, the first lane's the lowest: what the
// passes over a file's bytes and a line's code units take 64 at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lanes {

// GCC and Clang make each comparison of these types one instruction where
// the processor has them.
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Units = std::uint16_t __attribute__((vector_size(16)));

// The processors that the library is built for have an instruction for it;
// elsewhere the low bits of the lanes of each eight bytes are moved up
// beside each other by a multiplication.
inline std::uint64_t BitsOf(Bytes flags)
{
#if defined(__SSE2__)
    return static_cast<std::uint16_t>(_mm_movemask_epi8(reinterpret_cast<__m128i>(flags)));
#else
    std::uint64_t halves[2];
    std::memcpy(halves, &flags, sizeof halves);
    const auto gather = [](std::uint64_t lanes) {
        return ((lanes & 0x0101010101010101u) * 0x0102040810204080u) >> 56;
    };
    return gather(halves[0]) | gather(halves[1]) << 8;
#endif
}

// The lanes of `first` and then those of `second`.
inline std::uint64_t BitsOf(Units first, Units second)
{
#if defined(__SSE2__)
    return static_cast<std::uint16_t>(_mm_movemask_epi8(
        _mm_packs_epi16(reinterpret_cast<__m128i>(first), reinterpret_cast<__m128i>(second))));
#else
    std::uint64_t bits = 0;
    int shift = 0;
    for (const Units& units : {first, second}) {
        std::uint64_t halves[2];
        std::memcpy(halves, &units, sizeof halves);
        for (const std::uint64_t lanes : halves) {
            bits |= ((lanes & 0x0001000100010001u) * 0x0001000200040008u) >> 48 << shift;
            shift += 4;
        }
    }
    return bits;
#endif
}

}  // namespace lanes
