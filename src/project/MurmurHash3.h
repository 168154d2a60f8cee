#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// MurmurHash3 in its x86 128-bit variant, fed in pieces of any size: the result does not depend
// on how the input is split. Used for content verification; one object per hashed stream, on the
// thread that feeds it.
class TMurmurHash3x86_128 {
public:
    explicit TMurmurHash3x86_128(std::uint32_t Seed = 0);

    void Update(const void* Data, std::size_t Size);
    // The state words h1, h2, h3, h4 of the hash of everything fed so far; more may follow.
    std::array<std::uint32_t, 4> Final() const;

private:
    std::array<std::uint32_t, 4> FH;
    std::array<unsigned char, 16> FTail{};
    std::size_t FTailSize = 0;
    std::uint64_t FLength = 0;
};
