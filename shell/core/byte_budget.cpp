#include "byte_budget.hpp"

namespace velorane {

std::shared_ptr<const void> ByteBudget::reserve(std::size_t bytes, const std::atomic<bool>* givenUp) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto free = [this, bytes] { return closed_ || held_ == 0 || held_ + bytes <= capacity_; };
  if (givenUp == nullptr) {
    freed_.wait(lock, free);
  } else {
    while (!free() && !givenUp->load()) freed_.wait_for(lock, kGiveUpCheck);
  }
  if (closed_ || (givenUp != nullptr && givenUp->load())) return nullptr;
  held_ += bytes;
  return std::shared_ptr<const void>(this, [this, bytes](const void*) { release(bytes); });
}

void ByteBudget::release(std::size_t bytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_ -= bytes;
  }
  freed_.notify_all();
}

void ByteBudget::close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
  }
  freed_.notify_all();
}

std::size_t ByteBudget::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_;
}

}  // namespace velorane
