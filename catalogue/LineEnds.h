// SPDX-License-Identifier: MIT
// The line ends of a piece of text, found a block of bytes at a time: 64 with
// SSE2, 8 in a 64-bit word otherwise (or when TARNWICK_NO_SSE2 is defined, so
// that the word path is built and tested on every machine).
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(TARNWICK_NO_SSE2)
#define TARNWICK_LINE_ENDS_SSE2 1
#include <emmintrin.h>
#endif

// The line ends (LF or CR) of one piece in turn, found a block of bytes at a
// time with a mask of the line ends and NULs in it, so that a short line costs
// a bit test, not a search of its own.
class LineEnds {
  public:
    LineEnds(const char* begin, const char* end) : block_(begin), end_(end) { Load(); }

    // The next line end, or the piece's end; `nul` tells whether a NUL stands
    // between the previous line end and it.
    const char* Next(bool& nul) {
        while (stops_ == 0) {
            if (nuls_ != 0) afterNul_ = true;
            if (end_ - block_ <= Width) return end_;
            block_ += Width;
            Load();
        }
        const int at = std::countr_zero(stops_);
        stops_ &= stops_ - 1;
        nul = afterNul_;
        afterNul_ = false;
        if (nuls_ != 0) {
            // The bits at and below the line end; unsigned, so at 63 the shift wraps to all.
            const Mask upTo = (Mask{2} << at) - 1;
            nul = nul || (nuls_ & upTo) != 0;
            nuls_ &= ~upTo;
        }
        return block_ + at;
    }

  private:
    using Mask = std::uint64_t;
#if defined(TARNWICK_LINE_ENDS_SSE2)
    static constexpr std::ptrdiff_t Width = 64;
#else
    static constexpr std::ptrdiff_t Width = 8;
#endif

    void Load() {
        stops_ = nuls_ = 0;
        if (end_ - block_ >= Width) {
#if defined(TARNWICK_LINE_ENDS_SSE2)
            for (int i = 0; i < 4; ++i) {
                const __m128i bytes =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_ + 16 * i));
                const auto stops = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))));
                const auto nuls = static_cast<unsigned>(
                    _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
                stops_ |= Mask{stops} << (16 * i);
                nuls_ |= Mask{nuls} << (16 * i);
            }
            return;
#else
            if constexpr (std::endian::native == std::endian::little) {
                // High bit of each zero byte, exactly: no carry crosses a byte.
                constexpr std::uint64_t Lows = 0x7F7F7F7F7F7F7F7Fu;
                constexpr std::uint64_t Ones = 0x0101010101010101u;
                const auto zeroBytes = [](std::uint64_t v) {
                    return ~(((v & Lows) + Lows) | v | Lows);
                };
                // One bit per byte, at the byte's position.
                const auto packed = [](std::uint64_t highs) {
                    return ((highs >> 7) * 0x0102040810204080u) >> 56;
                };
                std::uint64_t word;
                std::memcpy(&word, block_, sizeof word);
                stops_ = packed(zeroBytes(word ^ (Ones * '\n')) | zeroBytes(word ^ (Ones * '\r')));
                nuls_ = packed(zeroBytes(word));
                return;
            }
#endif
        }
        const std::ptrdiff_t size = std::min(end_ - block_, Width);
        for (std::ptrdiff_t i = 0; i < size; ++i) {
            const char c = block_[i];
            if (c == '\n' || c == '\r') stops_ |= Mask{1} << i;
            if (c == '\0') nuls_ |= Mask{1} << i;
        }
    }

    const char* block_;
    const char* const end_;
    Mask stops_ = 0;
    Mask nuls_ = 0;
    bool afterNul_ = false;  // a NUL stood in an earlier block of the line in hand
};
