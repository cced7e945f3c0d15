#include "brotli_codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>

#include <memory>

namespace velorane {

std::optional<Bytes> brotliDecompress(const std::uint8_t* data, std::size_t size,
                                      std::size_t maxOutput) {
  if (data == nullptr || size == 0) return std::nullopt;
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  Bytes out;
  std::size_t availIn = size;
  const std::uint8_t* nextIn = data;
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    std::size_t availOut = sizeof chunk;
    std::uint8_t* nextOut = chunk;
    BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &availIn, &nextIn, &availOut,
                                                          &nextOut, nullptr);
    std::size_t produced = sizeof chunk - availOut;
    if (out.size() + produced > maxOutput) return std::nullopt;
    out.insert(out.end(), chunk, chunk + produced);
    switch (r) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        // Bytes after the end of the stream mean the stored data is not one stream.
        if (availIn != 0) return std::nullopt;
        return out;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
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
  if (out.empty()) out.resize(size + 1024);
  std::size_t outSize = out.size();
  if (BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC, size,
                            data, &outSize, out.data()) == BROTLI_FALSE) {
    return {};
  }
  out.resize(outSize);
  return out;
}

}  // namespace velorane
