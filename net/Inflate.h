// Compressed pages decoded with zlib, a piece at a time as they arrive: gzip,
// deflate in its zlib wrapping, and raw deflate as some servers send it. Both page
// clients decode here (libcurl is told not to), so that what a page holds once
// decoded is counted as it grows and never passes the room it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace hoofmark {

// How a page is coded, by its Content-Encoding header.
enum class ContentCoding {
    Identity,    // no header, an empty one, or "identity"
    Compressed,  // gzip (or x-gzip) or deflate, once
    Unknown,     // anything else, or more than one coding: the page cannot be read
};
ContentCoding contentCodingOf(std::string_view header);

class Inflater final {
  public:
    enum class Step {
        NeedsInput,  // every byte given is decoded; the data goes on
        NeedsRoom,   // the room given is full: decode again with more room and the input left
        Ended,       // the compressed data ended here, every byte decoded
        TooLarge,    // it decodes to more than maxBytes
        Damaged,     // not gzip or deflate data, or bytes after its end (a gzip member aside)
    };

    // maxBytes: the most the data may decode to.
    explicit Inflater(std::int64_t maxBytes);
    ~Inflater();
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // Decodes from the front of `input` (what it used is taken off) onto the end of
    // `out`, adding at most `room` bytes, so that `out` outgrows no capacity it was
    // given. Once TooLarge or Damaged, always that.
    Step decode(std::string_view& input, std::string& out, std::size_t room);
    // The same into the `room` bytes at `out`; `written`: how many it wrote.
    Step decode(std::string_view& input, char* out, std::size_t room, std::size_t& written);

    // After the last byte: whether the data was whole (it ended, or none came at
    // all) rather than cut short.
    bool whole() const;

    // Bytes decoded so far.
    std::int64_t decodedBytes() const { return decoded_; }

    // About what zlib holds for a stream being decoded (its state and window).
    static constexpr std::int64_t kStateBytes = 48 * 1024;

  private:
    struct Stream;
    Step fail(Step step);
    // Decodes from `input` with the stream open, on from out + written.
    Step run(std::string_view& input, char* out, std::size_t room, std::size_t& written);
    // Picks gzip, zlib or raw deflate from the first two bytes.
    bool open(unsigned char first, unsigned char second);

    std::int64_t maxBytes_;
    std::int64_t decoded_ = 0;
    std::unique_ptr<Stream> stream_;
    std::string start_;  // the first bytes, until the format is known
    bool gzip_ = false;
    bool ended_ = false;
    bool fedAny_ = false;
    Step failed_ = Step::NeedsInput;  // TooLarge or Damaged once failed
};

enum class Inflated { Ok, TooLarge, Damaged };

// A whole compressed body decoded into `out`, never past maxBytes.
Inflated inflateAll(std::string_view body, std::int64_t maxBytes, std::string& out);

}  // namespace hoofmark
