#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <list>
#include <memory>
#include <mutex>

namespace velorane {

// How many bytes of file contents the host holds at once for answers on their way to the
// page. A reservation waits until its bytes are free and gives them back when the last
// holder of its token lets go (the answer has been taken, or was dropped), so many large
// reads asked at once are served one after the other instead of all in memory together.
// A reservation larger than the whole budget waits until nothing else is held.
// The budget must outlive every token it gave.
class ByteBudget {
 public:
  explicit ByteBudget(std::size_t capacity) : capacity_(capacity) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // The token that holds the bytes; null once the budget is closed, or once `givenUp` is set
  // (looked at while waiting, at least every kGiveUpCheck). Once `givenUp` is set, the
  // reservation no longer counts, even while its token lives on (the bytes of an answer to a
  // document that has gone may take a moment to be let go, and nothing waits for them).
  std::shared_ptr<const void> reserve(std::size_t bytes, std::shared_ptr<const std::atomic<bool>> givenUp = nullptr);
  static constexpr std::chrono::milliseconds kGiveUpCheck{20};
  // Wakes every waiting reservation and refuses the later ones: at the end of the program
  // the answers that hold bytes may never be delivered, and nothing may wait for them.
  void close();
  std::size_t held();
  std::size_t capacity() const { return capacity_; }

 private:
  struct Reservation {
    std::size_t bytes;
    std::shared_ptr<const std::atomic<bool>> givenUp;
    bool counted = true;
  };
  void release(std::list<Reservation>::iterator reservation);
  // Stops counting the reservations given up (mutex_ held).
  void settleGivenUp();

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable freed_;
  std::size_t held_ = 0;
  std::list<Reservation> live_;
  bool closed_ = false;
};

}  // namespace velorane
