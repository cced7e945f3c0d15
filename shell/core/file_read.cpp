#include "link_free_walk.hpp"

namespace velorane {

std::string tooLargeText(std::uint64_t size, std::size_t limit) {
  return "file too large: " + std::to_string(size) + " bytes (the limit is " + std::to_string(limit) + " bytes)";
}

ReadableFile FileOpener::make(OsFile file, std::uint64_t size) {
  ReadableFile f;
  f.file_ = std::move(file);
  f.size_ = size;
  return f;
}

std::optional<Bytes> ReadableFile::readAll(std::size_t maxBytes, FileError& error) {
  if (size_ > maxBytes) {
    error = {tooLargeText(size_, maxBytes), false};
    return std::nullopt;
  }
  Bytes bytes(static_cast<std::size_t>(size_));
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    long long n = readSome(file_.get(), bytes.data() + filled, bytes.size() - filled, error);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  bytes.resize(filled);
  if (filled < size_) return bytes;  // it shrank since it was measured
  // It may have grown since it was measured: take what follows, up to the limit.
  std::uint8_t buf[64 * 1024];
  for (;;) {
    long long n = readSome(file_.get(), buf, sizeof buf, error);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = {tooLargeText(bytes.size() + static_cast<std::size_t>(n), maxBytes), false};
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buf, buf + n);
  }
  return bytes;
}

}  // namespace velorane
