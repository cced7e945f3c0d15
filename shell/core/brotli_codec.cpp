/*
 * Wraps the Brotli library in two independent functions. Decompression turns one whole stream into
 * a growing buffer capped at maxOutput. Compression produces one stream at the highest quality,
 * for packing.
 */
#include "brotli_codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <algorithm>
#include <memory>

namespace velorane {

std::optional<Bytes> brotliDecompress(const std::uint8_t* data, std::size_t size,
                                      std::size_t maxOutput) {
  // Null or empty input gives nullopt before any decoder is created.
  if (data == nullptr || size == 0) return std::nullopt;
  // The deleter frees the decoder state on every return path.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  // Decode straight into the result, growing it geometrically: going through a
  // bounce buffer made serving the main script several times slower.
  Bytes out;
  std::size_t availIn = size;
  const std::uint8_t* nextIn = data;
  std::size_t written = 0;
  // The first size is four times the input, at least 64 KiB and never above maxOutput: a 10 KiB
  // stream starts at 64 KiB, a 1 MiB stream at 4 MiB.
  out.resize(std::min<std::size_t>(maxOutput, std::max<std::size_t>(size * 4, 64 * 1024)));
  for (;;) {
    std::size_t availOut = out.size() - written;
    std::uint8_t* nextOut = out.data() + written;
    BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &availIn, &nextIn, &availOut,
                                                          &nextOut, nullptr);
    // The decoder advances nextOut and lowers availOut, so the bytes filled so far are the buffer
    // size minus the room left.
    written = out.size() - availOut;
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the stored data is not one stream.
        if (availIn != 0) return std::nullopt;
        out.resize(written);
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        // The buffer doubles up to the cap. With a 256 MiB cap, a 200 MiB buffer grows to 256 MiB,
        // and a further request for output fails.
        if (out.size() >= maxOutput) return std::nullopt;
        out.resize(std::min<std::size_t>(maxOutput, out.size() * 2));
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:  // all input consumed: truncated
      case BROTLI_DECODER_RESULT_ERROR:
      default:
        return std::nullopt;
    }
  }
}

Bytes brotliCompress(const std::uint8_t* data, std::size_t size) {
  static const std::uint8_t kEmpty = 0;
  if (data == nullptr) data = &kEmpty;
  Bytes out(BrotliEncoderMaxCompressedSize(size));
  // A bound of 0 from the encoder leaves no room, so the buffer falls back to the input size plus
  // 1024.
  if (out.empty()) out.resize(size + 1024);
  std::size_t outSize = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, size,
                            data, &outSize, out.data()) == BROTLI_FALSE) {
    // A failed encode returns an empty result.
    return {};
  }
  out.resize(outSize);
  return out;
}

}  // namespace velorane
