#include "MurmurHash3.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr std::uint32_t C1 = 0x239b961b;
constexpr std::uint32_t C2 = 0xab0e9789;
constexpr std::uint32_t C3 = 0x38b34ae5;
constexpr std::uint32_t C4 = 0xa1e38b93;

std::uint32_t ReadLE32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

std::uint32_t MixK(std::uint32_t k, std::uint32_t ca, int r, std::uint32_t cb) {
    k *= ca;
    k = std::rotl(k, r);
    return k * cb;
}

std::uint32_t FMix32(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return h;
}

// One word of the state takes its mixed key, then the next word's value.
std::uint32_t MixLane(std::uint32_t h, std::uint32_t k, int r, std::uint32_t next, std::uint32_t c) {
    h ^= k;
    h = std::rotl(h, r) + next;
    return h * 5 + c;
}

void MixBlock(std::uint32_t& h1, std::uint32_t& h2, std::uint32_t& h3, std::uint32_t& h4, std::uint32_t k1,
              std::uint32_t k2, std::uint32_t k3, std::uint32_t k4) {
    h1 = MixLane(h1, k1, 19, h2, 0x561ccd1b);
    h2 = MixLane(h2, k2, 17, h3, 0x0bcaa747);
    h3 = MixLane(h3, k3, 15, h4, 0x96cd1c35);
    h4 = MixLane(h4, k4, 13, h1, 0x32ac3b17);
}

// The state in locals for a run of blocks: kept in the object, every block would store and load
// it again, since the input bytes could be the object's own as far as the compiler knows.
void MixBlocksPlain(std::array<std::uint32_t, 4>& state, const unsigned char* p, std::size_t blocks) {
    auto [h1, h2, h3, h4] = state;
    for (; blocks > 0; --blocks, p += 16)
        MixBlock(h1, h2, h3, h4, MixK(ReadLE32(p), C1, 15, C2), MixK(ReadLE32(p + 4), C2, 16, C3),
                 MixK(ReadLE32(p + 8), C3, 17, C4), MixK(ReadLE32(p + 12), C4, 18, C1));
    state = {h1, h2, h3, h4};
}

#if defined(__x86_64__)
// The plain form is bound by its eight multiplications a block. Here the keys of a run of blocks
// are mixed eight words at a time first, into a buffer that stays in the first-level cache, and
// the state then takes them, about one and a half times as fast.
[[gnu::target("avx2")]] void MixBlocksAvx2(std::array<std::uint32_t, 4>& state, const unsigned char* p,
                                           std::size_t blocks) {
    constexpr std::size_t Run = 128;
    const __m256i first =
        _mm256_setr_epi32(int(C1), int(C2), int(C3), int(C4), int(C1), int(C2), int(C3), int(C4));
    const __m256i second =
        _mm256_setr_epi32(int(C2), int(C3), int(C4), int(C1), int(C2), int(C3), int(C4), int(C1));
    const __m256i left = _mm256_setr_epi32(15, 16, 17, 18, 15, 16, 17, 18);
    const __m256i right = _mm256_setr_epi32(17, 16, 15, 14, 17, 16, 15, 14);
    alignas(32) std::uint32_t keys[Run * 4];
    auto [h1, h2, h3, h4] = state;
    while (blocks >= 2) {
        const std::size_t run = std::min(blocks & ~std::size_t(1), Run);
        for (std::size_t i = 0; i < run; i += 2) {
            __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 16 * i));
            k = _mm256_mullo_epi32(k, first);
            k = _mm256_or_si256(_mm256_sllv_epi32(k, left), _mm256_srlv_epi32(k, right));
            _mm256_store_si256(reinterpret_cast<__m256i*>(keys + 4 * i), _mm256_mullo_epi32(k, second));
        }
        for (std::size_t i = 0; i < run; ++i)
            MixBlock(h1, h2, h3, h4, keys[4 * i], keys[4 * i + 1], keys[4 * i + 2], keys[4 * i + 3]);
        blocks -= run;
        p += 16 * run;
    }
    state = {h1, h2, h3, h4};
    MixBlocksPlain(state, p, blocks);
}
#endif

void MixBlocks(std::array<std::uint32_t, 4>& state, const unsigned char* p, std::size_t blocks) {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        MixBlocksAvx2(state, p, blocks);
        return;
    }
#endif
    MixBlocksPlain(state, p, blocks);
}

} // namespace

TMurmurHash3x86_128::TMurmurHash3x86_128(std::uint32_t Seed) : FH{Seed, Seed, Seed, Seed} {}

void TMurmurHash3x86_128::Update(const void* Data, std::size_t Size) {
    auto p = static_cast<const unsigned char*>(Data);
    FLength += Size;
    // A block may straddle two calls: complete the one held back first.
    if (FTailSize > 0) {
        const std::size_t take = std::min(Size, FTail.size() - FTailSize);
        std::memcpy(FTail.data() + FTailSize, p, take);
        FTailSize += take;
        p += take;
        Size -= take;
        if (FTailSize < FTail.size())
            return;
        MixBlocks(FH, FTail.data(), 1);
        FTailSize = 0;
    }
    MixBlocks(FH, p, Size / 16);
    p += Size / 16 * 16;
    Size %= 16;
    if (Size > 0)
        std::memcpy(FTail.data(), p, Size);
    FTailSize = Size;
}

std::array<std::uint32_t, 4> TMurmurHash3x86_128::Final() const {
    auto [h1, h2, h3, h4] = FH;
    std::array<unsigned char, 16> tail{};
    std::memcpy(tail.data(), FTail.data(), FTailSize);
    // Zero padding leaves the words of the partial tail exactly as the byte-wise mixing would.
    if (FTailSize > 12)
        h4 ^= MixK(ReadLE32(tail.data() + 12), C4, 18, C1);
    if (FTailSize > 8)
        h3 ^= MixK(ReadLE32(tail.data() + 8), C3, 17, C4);
    if (FTailSize > 4)
        h2 ^= MixK(ReadLE32(tail.data() + 4), C2, 16, C3);
    if (FTailSize > 0)
        h1 ^= MixK(ReadLE32(tail.data()), C1, 15, C2);

    // The length enters modulo 2^32, as in the 32-bit length of the one-shot form.
    const auto length = static_cast<std::uint32_t>(FLength);
    h1 ^= length;
    h2 ^= length;
    h3 ^= length;
    h4 ^= length;
    h1 += h2 + h3 + h4;
    h2 += h1;
    h3 += h1;
    h4 += h1;
    h1 = FMix32(h1);
    h2 = FMix32(h2);
    h3 = FMix32(h3);
    h4 = FMix32(h4);
    h1 += h2 + h3 + h4;
    h2 += h1;
    h3 += h1;
    h4 += h1;
    return {h1, h2, h3, h4};
}
