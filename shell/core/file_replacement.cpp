#include <random>

#include "file_io.hpp"

namespace velorane {

namespace {

std::string randomSuffix() {
  std::random_device device;
  std::uniform_int_distribution<unsigned long long> pick;
  constexpr char kHex[] = "0123456789abcdef";  // see isTemporaryName
  unsigned long long v = pick(device);
  std::string s;
  for (int i = 0; i < 16; ++i, v >>= 4) s += kHex[v & 15];
  return s;
}

}  // namespace

namespace {
const std::string kTemporaryPrefix = ".velorane-";
const std::string kTemporaryEnd = ".tmp";
constexpr std::size_t kSuffixLength = 16;
}  // namespace

// Short on purpose: a name built from the target's own name could pass the name length limit.
std::string temporaryName() { return kTemporaryPrefix + randomSuffix() + kTemporaryEnd; }

bool isTemporaryName(const std::string& name) {
  if (name.size() != kTemporaryPrefix.size() + kSuffixLength + kTemporaryEnd.size()) return false;
  if (name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0) return false;
  if (name.compare(name.size() - kTemporaryEnd.size(), kTemporaryEnd.size(), kTemporaryEnd) != 0) return false;
  for (std::size_t i = kTemporaryPrefix.size(); i < kTemporaryPrefix.size() + kSuffixLength; ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

FileReplacement& FileReplacement::operator=(FileReplacement&& other) noexcept {
  if (this != &other) {
    discard();
    folder_ = std::move(other.folder_);
    file_ = std::move(other.file_);
    temporary_ = std::move(other.temporary_);
    name_ = std::move(other.name_);
    written_ = other.written_;
  }
  return *this;
}

FileReplacement::~FileReplacement() { discard(); }

std::optional<FileError> FileReplacement::write(const std::uint8_t* data, std::size_t size) {
  if (!file_) return FileError{"the file is already closed", false};
  while (size > 0) {
    const std::size_t chunk = size > (std::size_t(1) << 30) ? (std::size_t(1) << 30) : size;
    FileError error;
    const long long done = writeSome(file_.get(), data, chunk, error);
    if (done < 0) return error;
    data += done;
    size -= static_cast<std::size_t>(done);
    written_ += static_cast<std::uint64_t>(done);
  }
  return std::nullopt;
}

std::optional<FileError> writeFileAtomically(const std::filesystem::path& target, const std::uint8_t* data,
                                             std::size_t size) {
  FileError error;
  std::optional<FileReplacement> replacement = FileReplacement::begin(target, error);
  if (!replacement) return error;
  if (std::optional<FileError> failed = replacement->write(data, size)) return failed;
  return replacement->commit();
}

}  // namespace velorane
