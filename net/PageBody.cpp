// The body of a page as it arrives: pieces, decoding, and room.
#include "PageBody.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "FetchFailure.h"
#include "SystemMemory.h"

namespace hoofmark {

// A piece of a page. A page's first piece, which holds a whole week page, is a
// string from the C library's heap, handed over as it is when the page fits in it.
// The others (those of a larger page) are memory of their own from the system,
// given back to it when the piece goes.
class PageBody::Piece final {
  public:
    // A piece of at least `bytes` bytes, from the heap or from the system; none
    // (not made) when there is no memory.
    Piece(std::size_t bytes, bool fromHeap) {
        if (fromHeap) {
            try {
                text_.reserve(bytes);
            } catch (const std::bad_alloc&) {
                return;
            }
            made_ = true;
            return;
        }
        mapped_ = takeSystemMemory(bytes);
        if (!mapped_) return;
        capacity_ = bytes;
        made_ = true;
    }
    ~Piece() {
        if (mapped_) giveBackSystemMemory(mapped_, capacity_);
    }
    Piece(const Piece&) = delete;
    Piece& operator=(const Piece&) = delete;

    bool made() const { return made_; }
    std::size_t capacity() const { return mapped_ ? capacity_ : text_.capacity(); }
    std::size_t room() const {
        if (!made_) return 0;
        return mapped_ ? capacity_ - size_ : text_.capacity() - text_.size();
    }
    std::string_view bytes() const {
        return mapped_ ? std::string_view(mapped_, size_) : std::string_view(text_);
    }
    // Bytes that fit in its room.
    void append(std::string_view bytes) {
        if (!mapped_) {
            text_.append(bytes);
            return;
        }
        std::memcpy(mapped_ + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    // Decodes from `input` into its room; how many bytes it wrote in `written`.
    Inflater::Step decode(Inflater& inflater, std::string_view& input, std::size_t& written) {
        if (!mapped_) {
            const std::size_t before = text_.size();
            const Inflater::Step step = inflater.decode(input, text_, room());
            written = text_.size() - before;
            return step;
        }
        const Inflater::Step step = inflater.decode(input, mapped_ + size_, room(), written);
        size_ += written;
        return step;
    }
    // A piece from the heap, as a string: a page in one such piece is handed
    // over as it is.
    bool fromHeap() const { return made_ && !mapped_; }
    std::string taken() { return std::move(text_); }

  private:
    std::string text_;        // a piece from the heap
    char* mapped_ = nullptr;  // a piece from the system, `size_` of `capacity_` used
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool made_ = false;
};

bool roomBesidePageAskedFor(std::int64_t heldByOthers, std::int64_t more,
                            std::int64_t maxBytesInFlight, std::int64_t maxPageBytes) {
    return heldByOthers + more <=
           maxBytesInFlight - maxPageBytes - static_cast<std::int64_t>(kLargestPiece);
}

PageBody::PageBody(std::int64_t maxBytes) : maxBytes_(maxBytes) {}
PageBody::~PageBody() = default;
PageBody::PageBody(PageBody&&) noexcept = default;
PageBody& PageBody::operator=(PageBody&&) noexcept = default;

void PageBody::begin(std::string_view contentEncoding, bool isPage) {
    begun_ = true;
    if (!isPage) return;
    switch (contentCodingOf(contentEncoding)) {
        case ContentCoding::Identity:
            break;
        case ContentCoding::Compressed:
            inflater_ = std::make_unique<Inflater>(maxBytes_);
            break;
        case ContentCoding::Unknown:
            unknownCoding_ = true;
            break;
    }
}

PageBody::Took PageBody::take(std::string_view data, const RoomFor& roomFor) {
    if (unknownCoding_) return Took::Refused;
    if (inflater_) return compressedArrived(data, roomFor);
    if (static_cast<std::int64_t>(size_ + data.size()) > maxBytes_) {
        tooLarge_ = true;
        return Took::Refused;
    }
    // A page fetched ahead grows only while the pages held leave room for the
    // page asked for.
    if (!piecesFor(data.size(), roomFor)) return Took::HeldBack;
    if (outOfMemory_) return Took::Refused;
    std::string_view left = data;
    for (auto& piece : pieces_) {
        const std::string_view part = left.substr(0, piece->room());
        piece->append(part);
        left.remove_prefix(part.size());
    }
    size_ += data.size();
    return Took::All;
}

std::size_t PageBody::nextPiece() const { return std::clamp(size_, kFirstPiece, kLargestPiece); }

// Room in the pieces for `bytes` more, new pieces added if need be; false, and
// none added, when there is no room for them in flight. When the system has no
// memory for them the page is marked outOfMemory_.
bool PageBody::piecesFor(std::size_t bytes, const RoomFor& roomFor) {
    std::size_t room = pieces_.empty() ? 0 : pieces_.back()->room();
    if (room >= bytes) return true;
    std::vector<std::size_t> added;
    std::size_t size = size_;
    for (; room < bytes; room += added.back()) {
        added.push_back(std::clamp(size, kFirstPiece, kLargestPiece));
        size += added.back();
    }
    std::int64_t more = 0;
    for (std::size_t each : added) more += static_cast<std::int64_t>(each);
    if (!roomFor(more)) return false;
    for (std::size_t each : added) {
        auto piece = std::make_unique<Piece>(each, pieces_.empty());
        if (!piece->made()) {
            outOfMemory_ = true;
            return true;
        }
        pieces_.push_back(std::move(piece));
    }
    return true;
}

std::string PageBody::joined() {
    std::string page;
    if (pieces_.size() == 1 && pieces_.front()->fromHeap()) {
        page = pieces_.front()->taken();
    } else {
        page.reserve(size_);
        for (auto& piece : pieces_) {
            page += piece->bytes();
            piece.reset();
        }
    }
    pieces_.clear();
    size_ = 0;
    return page;
}

// A read of a compressed body: decoded into the pieces as far as there is room.
// Without room the rest of the read waits in compressedLeft_, and the next read
// is held back until the rest has been decoded.
PageBody::Took PageBody::compressedArrived(std::string_view data, const RoomFor& roomFor) {
    if (outOfRoom_) {
        const Inflater::Step step = decodeLeft(roomFor);
        if (step == Inflater::Step::NeedsRoom) return Took::HeldBack;
        if (!decodedOn(step)) return Took::Refused;
    }
    compressedBytes_ += static_cast<std::int64_t>(data.size());
    if (compressedBytes_ > maxBytes_) {
        tooLarge_ = true;
        return Took::Refused;
    }
    const Inflater::Step step = decodeInto(data, roomFor);
    if (step == Inflater::Step::NeedsRoom) {
        compressedLeft_.assign(data);
        outOfRoom_ = true;
    } else if (!decodedOn(step)) {
        return Took::Refused;
    }
    return Took::All;
}

// Whether decoding may go on after `step`; marks the page when it may not.
bool PageBody::decodedOn(Inflater::Step step) {
    if (step == Inflater::Step::TooLarge) tooLarge_ = true;
    if (step == Inflater::Step::Damaged && !outOfMemory_) damaged_ = true;
    return !tooLarge_ && !damaged_ && !outOfMemory_;
}

// Decodes `input` into the pieces, adding pieces while there is room for them
// (as take does for a page sent plain); NeedsRoom when there is none.
Inflater::Step PageBody::decodeInto(std::string_view& input, const RoomFor& roomFor) {
    for (;;) {
        std::size_t written = 0;
        Inflater::Step step = Inflater::Step::NeedsRoom;
        if (pieces_.empty()) {
            // Without a piece yet there is no room: the decoder asks for it.
            std::string none;
            step = inflater_->decode(input, none, 0);
        } else {
            step = pieces_.back()->decode(*inflater_, input, written);
        }
        size_ += written;
        // The decoder asks for room only below the page's limit.
        if (step != Inflater::Step::NeedsRoom) return step;
        if (!piecesFor(1, roomFor)) return Inflater::Step::NeedsRoom;
        if (outOfMemory_) return Inflater::Step::Damaged;
    }
}

Inflater::Step PageBody::decodeLeft(const RoomFor& roomFor) {
    std::string_view left(compressedLeft_);
    const Inflater::Step step = decodeInto(left, roomFor);
    if (step == Inflater::Step::NeedsRoom) {
        compressedLeft_.erase(0, compressedLeft_.size() - left.size());
    } else {
        compressedLeft_ = std::string();
        outOfRoom_ = false;
    }
    return step;
}

Inflater::Step PageBody::lastStep() const {
    return inflater_ ? Inflater::Step::NeedsInput : Inflater::Step::Ended;
}

std::string PageBody::completion(Inflater::Step step) const {
    if (outOfMemory_) return "the page client ran out of memory";
    if (step == Inflater::Step::TooLarge) return fetchfailure::tooLarge(maxBytes_);
    // A compressed page must end where its data says it does.
    if (step == Inflater::Step::Damaged || (inflater_ && !inflater_->whole())) {
        return fetchfailure::kDamagedCompression;
    }
    return {};
}

std::string PageBody::failure() const {
    if (tooLarge_) return fetchfailure::tooLarge(maxBytes_);
    if (outOfMemory_) return "the page client ran out of memory";
    // A page compressed in a way not asked for cannot be read either.
    if (damaged_ || unknownCoding_) return fetchfailure::kDamagedCompression;
    return {};
}

std::int64_t PageBody::held() const {
    std::int64_t held = static_cast<std::int64_t>(compressedLeft_.capacity());
    for (const auto& piece : pieces_) held += static_cast<std::int64_t>(piece->capacity());
    if (inflater_) held += Inflater::kStateBytes;
    return held;
}

void PageBody::settle(bool keepPage) {
    inflater_.reset();
    compressedLeft_ = std::string();
    outOfRoom_ = false;
    if (!keepPage) {
        pieces_.clear();
        size_ = 0;
    }
}

}  // namespace hoofmark
