// The field ends: each 64 bytes of the file give a bit mask of their commas and
// line ends and one of their double quotes. The quotes mark the stretches inside
// quoted fields, whose commas and line ends end no field, and are checked to stand
// at field edges; an LF right after a CR ends no field of its own. The bits left
// are written out as positions.
#include "FieldCursor.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define HOOFMARK_WIDE_SCAN 1
#else
#define HOOFMARK_WIDE_SCAN 0
#endif

namespace hoofmark {

namespace {

struct BlockMasks {
    std::uint64_t ends = 0;    // commas, CRs and LFs
    std::uint64_t cr = 0;      // CRs
    std::uint64_t lf = 0;      // LFs
    std::uint64_t quotes = 0;  // double quotes
};

constexpr std::size_t kBlock = 64;

// The masks of four 16-byte parts combined into one 64-bit mask.
[[gnu::always_inline]] inline std::uint64_t combine(int m0, int m1, int m2, int m3) {
    return static_cast<std::uint64_t>(static_cast<unsigned>(m0)) |
           static_cast<std::uint64_t>(static_cast<unsigned>(m1)) << 16 |
           static_cast<std::uint64_t>(static_cast<unsigned>(m2)) << 32 |
           static_cast<std::uint64_t>(static_cast<unsigned>(m3)) << 48;
}

[[gnu::always_inline]] inline BlockMasks classifyPlain(const char* block) {
    BlockMasks masks;
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(',');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i quote = _mm_set1_epi8('"');
    const auto* parts = reinterpret_cast<const __m128i*>(block);
    const __m128i b0 = _mm_loadu_si128(parts);
    const __m128i b1 = _mm_loadu_si128(parts + 1);
    const __m128i b2 = _mm_loadu_si128(parts + 2);
    const __m128i b3 = _mm_loadu_si128(parts + 3);
    auto mask = [&](__m128i c) {
        return combine(
            _mm_movemask_epi8(_mm_cmpeq_epi8(b0, c)), _mm_movemask_epi8(_mm_cmpeq_epi8(b1, c)),
            _mm_movemask_epi8(_mm_cmpeq_epi8(b2, c)), _mm_movemask_epi8(_mm_cmpeq_epi8(b3, c)));
    };
    masks.cr = mask(cr);
    masks.lf = mask(lf);
    masks.ends = mask(comma) | masks.cr | masks.lf;
    masks.quotes = mask(quote);
#else
    for (int i = 0; i < 64; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        const char c = block[i];
        if (c == ',' || c == '\r' || c == '\n') masks.ends |= bit;
        if (c == '\r') masks.cr |= bit;
        if (c == '\n') masks.lf |= bit;
        if (c == '"') masks.quotes |= bit;
    }
#endif
    return masks;
}

// Bit i set when an odd number of the bits 0 to i are set.
std::uint64_t prefixXor(std::uint64_t bits) {
    bits ^= bits << 1;
    bits ^= bits << 2;
    bits ^= bits << 4;
    bits ^= bits << 8;
    bits ^= bits << 16;
    bits ^= bits << 32;
    return bits;
}

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;

// Bits set in each byte of x, in that byte, without the processor's own count,
// which the oldest 64-bit processors lack.
std::uint64_t bitsPerByte(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    return (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
}

// Writes the positions of the set bits of `bits`, a block's ends, from `out` on,
// `base` being the block's first position; `count` of them are set. Eight are
// written whether or not they are set, which costs less than a branch per end:
// the buffer has room for 64 past the last end. The top bit stays set while
// looking, so that there is always a lowest bit to find.
[[gnu::always_inline]] inline std::uint32_t lowestPosition(std::uint32_t base, std::uint64_t bits) {
    return base + static_cast<std::uint32_t>(std::countr_zero(bits | std::uint64_t{1} << 63));
}

[[gnu::always_inline]] inline void writePositions(std::uint32_t* out, std::uint32_t base,
                                                  std::uint64_t bits, int count) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; ++i) {
        out[i] = lowestPosition(base, bits);
        bits &= bits - 1;
    }
    if (count > 8) {
#pragma GCC unroll 8
        for (int i = 8; i < 16; ++i) {
            out[i] = lowestPosition(base, bits);
            bits &= bits - 1;
        }
        for (int i = 16; i < count; ++i) {
            out[i] = lowestPosition(base, bits);
            bits &= bits - 1;
        }
    }
}

bool isBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Finds the ends of the first `blocks` blocks of text, writes their positions
// to `out`, and returns how many it wrote: all of them, or those before the
// first block with a quote out of place or that would pass `maxEnds`.
template <class Isa>
std::size_t scanBlocks(std::string_view text, std::size_t contentEnd, std::size_t blocks,
                       std::size_t maxEnds, std::uint32_t* out) {
    std::size_t count = 0;
    bool inQuotes = false;           // a quoted field runs on into the block
    std::uint64_t endBefore = 1;     // bit 0: the byte before is a comma or line end, or none
    std::uint64_t crBefore = 0;      // bit 0: the byte before is a CR
    std::uint64_t closedBefore = 0;  // bit 0: the byte before is a closing quote
    std::size_t block = 0;
    for (; block < blocks; ++block) {
        const std::size_t at = block * kBlock;
        const std::size_t length = std::min(kBlock, text.size() - at);
        BlockMasks m;
        if (length == kBlock) {
            m = Isa::classify(text.data() + at);
        } else {
            // The file's last, short block: the bytes past the file read as nothing.
            char tail[kBlock] = {};
            std::memcpy(tail, text.data() + at, length);
            m = Isa::classify(tail);
        }

        // An LF right after a CR belongs to the CR's line end.
        std::uint64_t ends = m.ends & ~(m.lf & ((m.cr << 1) | crBefore));
        // A closing quote on the last byte of the block before needs a comma or a
        // line end right after it.
        std::uint64_t outOfPlace = closedBefore & ~m.ends;
        const std::uint64_t inside =
            Isa::prefixXor(m.quotes) ^ (inQuotes ? ~std::uint64_t{0} : std::uint64_t{0});
        const std::uint64_t opening = m.quotes & inside;
        const std::uint64_t closing = m.quotes & ~inside;
        // An opening quote follows a comma, a line end or the file's start.
        outOfPlace |= opening & ~((m.ends << 1) | endBefore);
        // A closing quote comes before a comma or a line end, or ends the file; one
        // on the block's last byte is looked at with the next block.
        const std::uint64_t checked =
            length == kBlock ? ~std::uint64_t{0} >> 1 : (std::uint64_t{1} << (length - 1)) - 1;
        outOfPlace |= closing & checked & ~(m.ends >> 1);
        if (outOfPlace != 0) break;
        closedBefore = length == kBlock ? closing >> 63 : 0;
        inQuotes = (inside >> 63) != 0;
        endBefore = m.ends >> 63;
        crBefore = m.cr >> 63;
        ends &= ~inside;

        // The fields that end at or past the last content are the field reader's:
        // it knows how a file ends.
        if (contentEnd - at < kBlock) ends &= (std::uint64_t{1} << (contentEnd - at)) - 1;
        const int inBlock = Isa::count(ends);
        if (count + static_cast<std::size_t>(inBlock) > maxEnds) break;
        writePositions(out + count, static_cast<std::uint32_t>(at), ends, inBlock);
        count += static_cast<std::size_t>(inBlock);
    }
    return count;
}

// Without AVX2: SSE2 on every 64-bit x86 processor, else a byte at a time.
struct PlainIsa {
    [[gnu::always_inline]] static BlockMasks classify(const char* block) {
        return classifyPlain(block);
    }
    [[gnu::always_inline]] static std::uint64_t prefixXor(std::uint64_t bits) {
        return hoofmark::prefixXor(bits);
    }
    [[gnu::always_inline]] static int count(std::uint64_t bits) {
        return static_cast<int>((bitsPerByte(bits) * kEveryByte) >> 56);
    }
};

std::size_t scanPlain(std::string_view text, std::size_t contentEnd, std::size_t blocks,
                      std::size_t maxEnds, std::uint32_t* out) {
    return scanBlocks<PlainIsa>(text, contentEnd, blocks, maxEnds, out);
}

#if HOOFMARK_WIDE_SCAN
// With AVX2, the processor's bit count and carry-less multiplication: a block in
// two compares a character instead of four, and the quoted stretches in one
// multiplication. Only these functions use them, and only on a processor that has
// them.
#define HOOFMARK_WIDE_TARGET "avx2,popcnt,pclmul"

[[gnu::target(HOOFMARK_WIDE_TARGET)]] inline std::uint64_t wideMask(__m256i low, __m256i high,
                                                                    char c) {
    const __m256i wanted = _mm256_set1_epi8(c);
    const auto lowBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, wanted)));
    const auto highBits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, wanted)));
    return std::uint64_t{lowBits} | std::uint64_t{highBits} << 32;
}

struct WideIsa {
    [[gnu::target(HOOFMARK_WIDE_TARGET)]] static BlockMasks classify(const char* block) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        BlockMasks masks;
        masks.cr = wideMask(low, high, '\r');
        masks.lf = wideMask(low, high, '\n');
        masks.ends = wideMask(low, high, ',') | masks.cr | masks.lf;
        masks.quotes = wideMask(low, high, '"');
        return masks;
    }
    [[gnu::target(HOOFMARK_WIDE_TARGET)]] static std::uint64_t prefixXor(std::uint64_t bits) {
        // Multiplying by all ones without carries: bit i is the xor of bits 0 to i.
        const __m128i product = _mm_clmulepi64_si128(
            _mm_set_epi64x(0, static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
    }
    [[gnu::target(HOOFMARK_WIDE_TARGET)]] static int count(std::uint64_t bits) {
        return __builtin_popcountll(bits);
    }
};

// Everything the scan calls is compiled into it, with the wider instructions.
[[gnu::target(HOOFMARK_WIDE_TARGET), gnu::flatten]] std::size_t scanWide(std::string_view text,
                                                                         std::size_t contentEnd,
                                                                         std::size_t blocks,
                                                                         std::size_t maxEnds,
                                                                         std::uint32_t* out) {
    return scanBlocks<WideIsa>(text, contentEnd, blocks, maxEnds, out);
}

bool processorHasWideScan() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("pclmul");
}
#endif

bool& wideScanAllowed() {
    static bool allowed = true;
    return allowed;
}

}  // namespace

void FieldEnds::reserve(std::size_t ends) {
    if (ends <= capacity_) return;
    ends_ = std::make_unique_for_overwrite<std::uint32_t[]>(ends);
    capacity_ = ends;
}

void FieldEnds::build(std::string_view text, std::size_t maxEnds) {
    text_ = text;
    // Past the last character that is no blank or line end.
    std::size_t contentEnd = text.size();
    while (contentEnd > 0 && isBlankOrLineEnd(text[contentEnd - 1])) --contentEnd;
    // Positions are 32-bit: a file past 4 GB is read on by the field reader.
    const std::size_t blocks =
        std::min((contentEnd + kBlock - 1) / kBlock, (std::size_t{1} << 32) / kBlock);
    // A file has fewer ends than bytes.
    reserve(std::min(contentEnd, maxEnds) + kBlock);

#if HOOFMARK_WIDE_SCAN
    static const bool wide = processorHasWideScan();
    if (wide && wideScanAllowed()) {
        count_ = scanWide(text, contentEnd, blocks, maxEnds, ends_.get());
        return;
    }
#endif
    count_ = scanPlain(text, contentEnd, blocks, maxEnds, ends_.get());
}

bool FieldEnds::allowWideScan(bool allowed) {
    const bool before = wideScanAllowed();
    wideScanAllowed() = allowed;
    return before;
}

void FieldCursor::handOver() {
    reader_ = FieldReader(text_, start_, start_ > 0 && text_[start_ - 1] == ',');
    handedOver_ = true;
}

std::string_view FieldCursor::trimmed(std::size_t begin, std::size_t end) const {
    const char* data = text_.data();
    while (begin < end && (data[begin] == ' ' || data[begin] == '\t')) ++begin;
    // A quote after blanks would have left the file to the field reader.
    while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\t')) --end;
    return {data + begin, end - begin};
}

}  // namespace hoofmark
