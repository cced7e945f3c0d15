/*
 * Implements a blocking byte budget. reserve waits on freed_ under mutex_, records each
 * reservation in live_ and returns a token whose deleter calls release. Given-up reservations are
 * uncounted lazily, while waiting and in held().
 */
#include "byte_budget.hpp"

namespace velorane {

std::shared_ptr<const void> ByteBudget::reserve(std::size_t bytes, std::shared_ptr<const std::atomic<bool>> givenUp) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto free = [this, bytes] {
    settleGivenUp();
    // The held_ == 0 case lets an oversized request in alone: with capacity 100, a request of 150
    // waits until held_ is 0.
    return closed_ || held_ == 0 || held_ + bytes <= capacity_;
  };
  // A reservation given up elsewhere frees its share without a word: looked at now and then.
  while (!free() && !(givenUp && givenUp->load())) freed_.wait_for(lock, kGiveUpCheck);
  if (closed_ || (givenUp && givenUp->load())) return nullptr;
  held_ += bytes;
  auto it = live_.insert(live_.end(), Reservation{bytes, std::move(givenUp), true});
  // The token points at the budget only as a non-null marker. The captured list iterator stays
  // valid because erasing other list elements does not move it.
  return std::shared_ptr<const void>(this, [this, it](const void*) { release(it); });
}

void ByteBudget::settleGivenUp() {
  for (Reservation& r : live_) {
    if (r.counted && r.givenUp && r.givenUp->load()) {
      r.counted = false;
      held_ -= r.bytes;
    }
  }
}

void ByteBudget::release(std::list<Reservation>::iterator reservation) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // settleGivenUp already subtracted a given-up reservation, so counted keeps it from being
    // subtracted twice.
    if (reservation->counted) held_ -= reservation->bytes;
    live_.erase(reservation);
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

std::size_t ByteBudget::held() {
  std::lock_guard<std::mutex> lock(mutex_);
  settleGivenUp();
  return held_;
}

}  // namespace velorane
