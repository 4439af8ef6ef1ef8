// Text compressed with zlib as servers send it: gzip, deflate in zlib's wrapping,
// or raw deflate.
#pragma once

#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace hoofmark::testing {

enum class Compression { Gzip, Zlib, RawDeflate };

inline std::string compressed(std::string_view text, Compression how = Compression::Gzip) {
    // The window bits pick zlib's wrapping: 16 plus MAX_WBITS writes a gzip header and trailer,
    // plain MAX_WBITS the zlib header and checksum, and a negative value raw deflate with neither.
    const int windowBits = how == Compression::Gzip   ? 16 + MAX_WBITS
                           : how == Compression::Zlib ? MAX_WBITS
                                                      : -MAX_WBITS;
    z_stream stream{};
    if (deflateInit2(&stream, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("zlib could not start");
    }
    // deflateBound gives the largest output the whole input can need, so one deflate call with
    // Z_FINISH has room to finish the stream.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    // The buffer is cut to the bytes actually written, and the stream is released before the
    // status check so a failure does not leak it.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("zlib could not compress");
    return out;
}

}  // namespace hoofmark::testing
