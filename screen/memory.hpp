// Array storage taken from the machine's memory budget, indexed from 0 and sized at run time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "screen/failure.hpp"

namespace screen {

// Takes `bytes` from the budget (fails 7 "Out of memory" when not that much is left) and
// returns a ticket naming the machine's power-on it belongs to.
uint64_t ReserveMemory(int64_t bytes, std::string_view where);
// Gives `bytes` back, unless the machine was powered on again since they were reserved.
void ReleaseMemory(int64_t bytes, uint64_t ticket);

template <class T>
class Array {
 public:
  Array() = default;
  Array(const Array&) = delete;
  Array& operator=(const Array&) = delete;
  ~Array() { Discard(); }

  // Re-sizes to indices 0..upper, discarding the old contents first. Fails 9 "Subscript out of
  // range" when upper < 0 and 7 "Out of memory" when the budget cannot hold the entries.
  void Dimension(int32_t upper, std::string_view where) {
    Discard();
    if (upper < 0) Fail(kSubscriptOutOfRange, where);
    const int64_t bytes = (static_cast<int64_t>(upper) + 1) * static_cast<int64_t>(sizeof(T));
    ticket_ = ReserveMemory(bytes, where);
    bytes_ = bytes;
    try {
      entries_.assign(static_cast<std::size_t>(upper) + 1, T{});
    } catch (const std::bad_alloc&) {
      Discard();
      Fail(kOutOfMemory, where);
    }
  }

  // Drops the entries and gives their memory back.
  void Discard() {
    if (bytes_ > 0) ReleaseMemory(bytes_, ticket_);
    bytes_ = 0;
    entries_.clear();
    entries_.shrink_to_fit();
  }

  int32_t Size() const { return static_cast<int32_t>(entries_.size()); }
  T& operator[](int32_t index) { return entries_[Checked(index)]; }
  const T& operator[](int32_t index) const { return entries_[Checked(index)]; }
  T* Data() { return entries_.data(); }
  const T* Data() const { return entries_.data(); }

 private:
  std::size_t Checked(int32_t index) const {
    if (index < 0 || index >= Size()) Fail(kSubscriptOutOfRange, "array index");
    return static_cast<std::size_t>(index);
  }

  std::vector<T> entries_;
  int64_t bytes_ = 0;
  uint64_t ticket_ = 0;
};

}  // namespace screen
