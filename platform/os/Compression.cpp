// Zstandard at its fastest level: documents are mostly repeated structure (the same few
// classes, counts and markers over and over), which the fastest level already takes out,
// at a cost well below that of writing the stream itself.

#include "os/Compression.h"

#include <zstd.h>

#include <algorithm>
#include <memory>

namespace {
constexpr int kLevel = 1;
// Room for the stated size is reserved only up to this many times the packed bytes
// (documents pack to about a seventh of their size); beyond it, output is taken in pieces,
// so that a frame stating a false size costs no more than what it holds.
constexpr uint64_t kMostShrink = 32;
constexpr size_t kPieceBytes = size_t(1) << 20;

struct FreeCCtx {
  void operator()(ZSTD_CCtx* c) const { ZSTD_freeCCtx(c); }
};
struct FreeDCtx {
  void operator()(ZSTD_DCtx* c) const { ZSTD_freeDCtx(c); }
};
} // namespace

std::string packBytes(std::string_view bytes) {
  std::unique_ptr<ZSTD_CCtx, FreeCCtx> ctx(ZSTD_createCCtx());
  if (!ctx) throw std::bad_alloc();
  // The frame carries a checksum of its content, so that a changed byte inside it is
  // found when it is unpacked rather than read as other content.
  ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_compressionLevel, kLevel);
  ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_checksumFlag, 1);
  ZSTD_CCtx_setParameter(ctx.get(), ZSTD_c_contentSizeFlag, 1);
  std::string out(ZSTD_compressBound(bytes.size()), '\0');
  const size_t n = ZSTD_compress2(ctx.get(), out.data(), out.size(), bytes.data(), bytes.size());
  // Compressing into a buffer of the bound cannot fail but for a lack of memory.
  if (ZSTD_isError(n)) throw std::bad_alloc();
  out.resize(n);
  return out;
}

bool unpackBytes(std::string_view packed, uint64_t size, std::string& out, std::string& why) {
  out.clear();
  // The frame names its own size: it must be the one stated, and the frame must be all
  // the stream holds.
  const unsigned long long framed = ZSTD_getFrameContentSize(packed.data(), packed.size());
  if (framed == ZSTD_CONTENTSIZE_ERROR || framed == ZSTD_CONTENTSIZE_UNKNOWN) {
    why = "it is not a packed stream";
    return false;
  }
  if (framed != size) {
    why = "its packed size does not match the stated one";
    return false;
  }
  const size_t frame = ZSTD_findFrameCompressedSize(packed.data(), packed.size());
  if (ZSTD_isError(frame) || frame != packed.size()) {
    why = "it is cut short or followed by other bytes";
    return false;
  }
  std::unique_ptr<ZSTD_DCtx, FreeDCtx> ctx(ZSTD_createDCtx());
  if (!ctx) throw std::bad_alloc();
  // Room for the stated size at once, as far as packing can plausibly have shrunk the
  // bytes: growing a piece at a time copied the output at each doubling of its buffer
  // (into fresh pages, for a large document) and left it up to twice the size it needs.
  const uint64_t plausible = uint64_t(packed.size()) * kMostShrink;
  out.reserve(static_cast<size_t>(std::min<uint64_t>(size, plausible)));
  ZSTD_inBuffer in{packed.data(), packed.size(), 0};
  size_t result = 1;
  while (result != 0) {
    const size_t have = out.size();
    if (have == size) {
      // Everything stated is there, and the frame still wants to give more.
      char probe;
      ZSTD_outBuffer none{&probe, 1, 0};
      result = ZSTD_decompressStream(ctx.get(), &none, &in);
      if (ZSTD_isError(result) || none.pos != 0 || result != 0) {
        why = ZSTD_isError(result) ? ZSTD_getErrorName(result) : "it gives more bytes than stated";
        return false;
      }
      break;
    }
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(kPieceBytes, size - have));
    out.resize(have + piece);
    ZSTD_outBuffer dst{out.data() + have, piece, 0};
    result = ZSTD_decompressStream(ctx.get(), &dst, &in);
    out.resize(have + dst.pos);
    if (ZSTD_isError(result)) {
      why = ZSTD_getErrorName(result);
      return false;
    }
    if (dst.pos == 0 && in.pos == in.size && result != 0) {
      why = "it is cut short";
      return false;
    }
  }
  if (out.size() != size || in.pos != in.size) {
    why = "it gives other than the stated number of bytes";
    return false;
  }
  return true;
}
