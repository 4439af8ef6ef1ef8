// The field-end masks: each 64 bytes of the file give a bit mask of their commas and
// line ends and one of their double quotes. The quotes mark the stretches inside
// quoted fields, whose commas and line ends end no field, and are checked to stand
// at field edges; an LF right after a CR ends no field of its own.
#include "FieldCursor.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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

[[gnu::always_inline]] inline BlockMasks classify(const char* block) {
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

// Position of bit n within a byte: the n-th (from 0) of the bits set in it.
constexpr auto kBitInByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        int n = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (byte & (1 << bit)) table[byte][n++] = static_cast<std::uint8_t>(bit);
        }
    }
    return table;
}();

// x without its n lowest set bits; x holds more than n. Found without a loop: the
// running count of set bits, byte by byte, finds the byte of the bit that stays
// lowest, and a table the bit in that byte.
std::uint64_t withoutLowestBits(std::uint64_t x, int n) {
    const std::uint64_t running = bitsPerByte(x) * kEveryByte;  // byte i: bits in bytes 0 to i
    // Bytes whose running count exceeds n (counts stay below 128, so the high bit
    // of each byte holds the comparison).
    const std::uint64_t exceeds =
        ((running | 0x8080808080808080u) - static_cast<std::uint64_t>(n + 1) * kEveryByte) &
        0x8080808080808080u;
    const int byte = std::countr_zero(exceeds) / 8;
    const int before = byte == 0 ? 0 : static_cast<int>((running >> (8 * byte - 8)) & 0xFF);
    const int bit = 8 * byte + kBitInByte[(x >> (8 * byte)) & 0xFF][n - before];
    return x & (~std::uint64_t{0} << bit);
}

bool isBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void FieldEndMasks::reserve(std::size_t blocks) {
    if (blocks <= capacity_) return;
    masks_ = std::make_unique_for_overwrite<std::uint64_t[]>(blocks);
    capacity_ = blocks;
}

void FieldEndMasks::build(std::string_view text) {
    text_ = text;
    // Past the last character that is no blank or line end.
    std::size_t contentEnd = text.size();
    while (contentEnd > 0 && isBlankOrLineEnd(text[contentEnd - 1])) --contentEnd;
    const std::size_t blocks = (contentEnd + kBlock - 1) / kBlock;
    reserve(blocks);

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
            m = classify(text.data() + at);
        } else {
            // The file's last, short block: the bytes past the file read as nothing.
            char tail[kBlock] = {};
            std::memcpy(tail, text.data() + at, length);
            m = classify(tail);
        }

        // An LF right after a CR belongs to the CR's line end.
        std::uint64_t ends = m.ends & ~(m.lf & ((m.cr << 1) | crBefore));
        // A closing quote on the last byte of the block before needs a comma or a
        // line end right after it.
        std::uint64_t outOfPlace = closedBefore & ~m.ends;
        const std::uint64_t inside =
            prefixXor(m.quotes) ^ (inQuotes ? ~std::uint64_t{0} : std::uint64_t{0});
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
        masks_[block] = ends;
    }
    usable_ = block;
}

void FieldCursor::handOver() {
    reader_ = FieldReader(text_, start_, start_ > 0 && text_[start_ - 1] == ',');
    handedOver_ = true;
    ends_ = 0;
}

std::string_view FieldCursor::trimmed(std::size_t begin, std::size_t end) const {
    const char* data = text_.data();
    while (begin < end && (data[begin] == ' ' || data[begin] == '\t')) ++begin;
    // A quote after blanks would have left the file to the field reader.
    while (end > begin && (data[end - 1] == ' ' || data[end - 1] == '\t')) --end;
    return {data + begin, end - begin};
}

int FieldCursor::skipFields(int fields) {
    int passed = 0;
    while (passed < fields) {
        if (ends_ == 0 && !loadBlock()) break;
        const int inBlock = static_cast<int>((bitsPerByte(ends_) * kEveryByte) >> 56);
        if (inBlock >= fields - passed) {
            ends_ = withoutLowestBits(ends_, fields - passed - 1);
            takeEnd();
            return fields;
        }
        // Every end of the block: the last one sets where the next field begins.
        passed += inBlock;
        ends_ = std::uint64_t{1} << (63 - std::countl_zero(ends_));
        takeEnd();
    }
    return passed;
}

}  // namespace hoofmark
