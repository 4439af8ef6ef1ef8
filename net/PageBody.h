// The body of a page as it arrives, whatever library moves its bytes: kept in
// pieces that are never moved, decoded with zlib when it came compressed, and
// grown only as the room of the pages in flight allows. Both page clients keep
// one for each attempt at a page, and hand it over put together once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Inflate.h"

namespace hoofmark {

// A page is kept in pieces as it arrives, each allocated once and never moved:
// the first of 128 kB (a whole week page), then as large as the page so far, up
// to 1 MB. It is put together when it is handed over, a piece at a time.
inline constexpr std::size_t kFirstPiece = 128 * 1024;
inline constexpr std::size_t kLargestPiece = 1024 * 1024;

// Whether a page fetched ahead may hold `more` bytes beside those the others in
// flight hold (`heldByOthers`, the page asked for left out): while they leave room
// for a whole page asked for and for the last piece it still holds while it is
// put together to be handed over. The page asked for always has room.
bool roomBesidePageAskedFor(std::int64_t heldByOthers, std::int64_t more,
                            std::int64_t maxBytesInFlight, std::int64_t maxPageBytes);

class PageBody final {
  public:
    // Whether the page may hold `more` bytes more: the in-flight budget's word.
    using RoomFor = std::function<bool(std::int64_t more)>;
    enum class Took {
        All,       // every byte taken (compressed ones may wait for room: waiting())
        HeldBack,  // none taken for want of room: offer the same bytes again later
        Refused,   // the page cannot be had: failure() says why
    };

    // maxBytes: the most the page may hold once decoded, and its compressed bytes.
    explicit PageBody(std::int64_t maxBytes = 0);
    ~PageBody();
    PageBody(PageBody&&) noexcept;
    PageBody& operator=(PageBody&&) noexcept;

    // At the first byte of an answer's body: its Content-Encoding, and whether
    // the answer is a page (2xx); other answers' bodies are taken as sent.
    void begin(std::string_view contentEncoding, bool isPage);
    bool begun() const { return begun_; }

    // Bytes of the body as they arrive.
    Took take(std::string_view data, const RoomFor& roomFor);
    // Compressed bytes taken but not decoded yet for want of room.
    bool waiting() const { return outOfRoom_; }
    // Decodes what waits, as far as there is room; NeedsRoom when there is none.
    Inflater::Step decodeLeft(const RoomFor& roomFor);
    // The decoder's last word once the last byte has arrived and nothing waits.
    Inflater::Step lastStep() const;
    // Why the page cannot be had, once the last byte has arrived and `step` was the
    // decoder's last word; empty when it is whole.
    std::string completion(Inflater::Step step) const;
    // Why take refused the page; empty when it did not.
    std::string failure() const;

    // Bytes of the page so far, and what its next piece would take.
    std::size_t size() const { return size_; }
    std::size_t nextPiece() const;
    // What it holds: its pieces, the compressed bytes waiting and its decoder.
    std::int64_t held() const;

    // Lets go of what only decoding needs; of the page too when `keepPage` is false.
    void settle(bool keepPage);
    // The page in one string, its pieces let go one by one as they are copied.
    std::string joined();

  private:
    class Piece;
    bool piecesFor(std::size_t bytes, const RoomFor& roomFor);
    Took compressedArrived(std::string_view data, const RoomFor& roomFor);
    bool decodedOn(Inflater::Step step);
    Inflater::Step decodeInto(std::string_view& input, const RoomFor& roomFor);

    std::int64_t maxBytes_;
    std::vector<std::unique_ptr<Piece>> pieces_;
    std::size_t size_ = 0;
    bool begun_ = false;
    std::unique_ptr<Inflater> inflater_;  // when the page came compressed
    bool unknownCoding_ = false;          // coded in a way not asked for
    bool outOfMemory_ = false;            // the system had no memory for a piece
    bool tooLarge_ = false;
    bool damaged_ = false;  // the compressed data was damaged
    // Compressed bytes taken and not decoded yet for want of room (the decoder may
    // hold decoded bytes of them too); decoded before any more is taken.
    std::string compressedLeft_;
    bool outOfRoom_ = false;
    std::int64_t compressedBytes_ = 0;
};

}  // namespace hoofmark
