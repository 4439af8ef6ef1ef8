// Compressed pages decoded with zlib, a piece at a time.
#include "Inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <limits>

namespace hoofmark {

namespace {

// Bytes decoded into a string at a time.
constexpr std::size_t kChunk = 256 * 1024;
// Bytes handed to zlib, or taken from it, at a time (its counts are of unsigned int).
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool sameWord(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

}  // namespace

ContentCoding contentCodingOf(std::string_view header) {
    int compressed = 0;
    bool unknown = false;
    std::size_t at = 0;
    while (at <= header.size()) {
        const std::size_t end = std::min(header.find(',', at), header.size());
        const std::string_view coding = trimmed(header.substr(at, end - at));
        at = end + 1;
        if (coding.empty() || sameWord(coding, "identity")) continue;
        if (sameWord(coding, "gzip") || sameWord(coding, "x-gzip") || sameWord(coding, "deflate")) {
            ++compressed;
        } else {
            unknown = true;
        }
    }
    if (unknown || compressed > 1) return ContentCoding::Unknown;
    return compressed == 1 ? ContentCoding::Compressed : ContentCoding::Identity;
}

struct Inflater::Stream {
    z_stream z{};
    bool open = false;
    ~Stream() {
        if (open) inflateEnd(&z);
    }
};

Inflater::Inflater(std::int64_t maxBytes)
    : maxBytes_(std::max<std::int64_t>(maxBytes, 0)), stream_(std::make_unique<Stream>()) {}

Inflater::~Inflater() = default;

Inflater::Step Inflater::fail(Step step) {
    failed_ = step;
    return step;
}

bool Inflater::open(unsigned char first, unsigned char second) {
    int windowBits = -MAX_WBITS;  // raw deflate, as some servers send "deflate"
    if (first == 0x1f && second == 0x8b) {
        windowBits = 16 + MAX_WBITS;  // gzip
        gzip_ = true;
    } else if ((first & 0x0f) == Z_DEFLATED && (first >> 4) <= 7 &&
               ((first << 8) | second) % 31 == 0) {
        windowBits = MAX_WBITS;  // zlib's wrapping, as "deflate" means
    }
    if (inflateInit2(&stream_->z, windowBits) != Z_OK) return false;
    stream_->open = true;
    return true;
}

Inflater::Step Inflater::decode(std::string_view& input, std::string& out, std::size_t room) {
    // Written where the bytes stay, a chunk of the room at a time.
    for (;;) {
        const std::size_t chunk = std::min(room, kChunk);
        const std::size_t before = out.size();
        out.resize(before + chunk);
        std::size_t written = 0;
        const Step step = decode(input, out.data() + before, chunk, written);
        out.resize(before + written);
        room -= written;
        if (step != Step::NeedsRoom || room == 0) return step;
    }
}

Inflater::Step Inflater::decode(std::string_view& input, char* out, std::size_t room,
                                std::size_t& written) {
    written = 0;
    if (failed_ != Step::NeedsInput) return failed_;
    if (!input.empty()) fedAny_ = true;
    if (!stream_->open) {
        const std::size_t taken = std::min(input.size(), 2 - start_.size());
        start_.append(input.substr(0, taken));
        input.remove_prefix(taken);
        if (start_.size() < 2) return Step::NeedsInput;
        if (!open(static_cast<unsigned char>(start_[0]), static_cast<unsigned char>(start_[1]))) {
            return fail(Step::Damaged);
        }
    }
    // The first bytes go in before the rest.
    if (!start_.empty()) {
        std::string_view first(start_);
        const Step step = run(first, out, room, written);
        start_.erase(0, start_.size() - first.size());
        // run stops early only for want of room, or for good.
        if (step != Step::NeedsInput && step != Step::Ended) return step;
    }
    return run(input, out, room, written);
}

Inflater::Step Inflater::run(std::string_view& input, char* out, std::size_t room,
                             std::size_t& written) {
    z_stream& z = stream_->z;
    for (;;) {
        if (ended_) {
            if (input.empty()) return Step::Ended;
            // Bytes after the end: another member of a gzip file, else damage.
            if (!gzip_ || inflateReset(&z) != Z_OK) return fail(Step::Damaged);
            ended_ = false;
        }
        const std::int64_t left = maxBytes_ - decoded_;
        const std::size_t allowed = static_cast<std::size_t>(
            std::min<std::uint64_t>(room - written, static_cast<std::uint64_t>(left)));
        // At the limit a byte more is looked for, in a byte of its own: one is too many.
        const bool atLimit = left == 0;
        if (allowed == 0 && !atLimit) return Step::NeedsRoom;
        char probe = 0;
        const std::size_t chunk = atLimit ? 1 : std::min(allowed, kMostAtOnce);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
        z.avail_in = static_cast<uInt>(std::min(input.size(), kMostAtOnce));
        z.next_out = reinterpret_cast<Bytef*>(atLimit ? &probe : out + written);
        z.avail_out = static_cast<uInt>(chunk);
        const uInt offered = z.avail_in;
        const int status = inflate(&z, Z_NO_FLUSH);
        input.remove_prefix(offered - z.avail_in);
        const std::size_t got = chunk - z.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            return fail(Step::Damaged);
        }
        if (atLimit && got > 0) return fail(Step::TooLarge);
        decoded_ += static_cast<std::int64_t>(got);
        written += got;
        if (status == Z_STREAM_END) {
            ended_ = true;
        } else if (z.avail_out > 0 && input.empty()) {
            return Step::NeedsInput;
        }
        // Else the output was full: more may follow.
    }
}

bool Inflater::whole() const { return failed_ == Step::NeedsInput && (ended_ || !fedAny_); }

Inflated inflateAll(std::string_view body, std::int64_t maxBytes, std::string& out) {
    out.clear();
    Inflater inflater(maxBytes);
    switch (inflater.decode(body, out, std::numeric_limits<std::size_t>::max())) {
        case Inflater::Step::Ended:
            return Inflated::Ok;
        case Inflater::Step::NeedsInput:
            return inflater.whole() ? Inflated::Ok : Inflated::Damaged;
        case Inflater::Step::TooLarge:
            return Inflated::TooLarge;
        default:
            return Inflated::Damaged;
    }
}

}  // namespace hoofmark
