// A vector that keeps its first N elements inside itself: the records and graph nodes hold a
// few output codes, inputs and consumers each, and should not pay an allocation for each list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace VTL {

// Elements are constructed one at a time in raw storage, so size_ counts exactly those that exist
// and must be destroyed. Growing past N moves them to a heap block, and the list stays there, even
// when cleared, until it is moved from, move-assigned or destroyed. A moved-from list is empty,
// inline and ready for reuse. Pointers and iterators to elements don't survive growth.
template <class T, size_t N>
class SmallVector {
 public:
  using value_type = T;
  using size_type = size_t;
  using iterator = T*;
  using const_iterator = const T*;
  using reference = T&;
  using const_reference = const T&;

  SmallVector() {}
  SmallVector(std::initializer_list<T> values) { append(values.begin(), values.end()); }
  SmallVector(const std::vector<T>& values) { append(values.begin(), values.end()); }
  SmallVector(const SmallVector& other) { append(other.begin(), other.end()); }
  SmallVector(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    take(std::move(other));
  }
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  SmallVector& operator=(SmallVector&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    // Without this test, self-assignment would clear the very elements it is about to take.
    if (this != &other) {
      // The order matters: clear finds the elements through capacity_, which release resets to N,
      // and take needs the list empty and inline.
      clear();
      release();
      take(std::move(other));
    }
    return *this;
  }
  SmallVector& operator=(std::initializer_list<T> values) {
    assign(values.begin(), values.end());
    return *this;
  }
  SmallVector& operator=(const std::vector<T>& values) {
    assign(values.begin(), values.end());
    return *this;
  }
  ~SmallVector() {
    clear();
    release();
  }

  // The constraint keeps integers out: for a list of int, assign(3, 7) would otherwise pick this
  // overload as the closer match instead of the one taking a count and a value.
  template <std::input_iterator It>
  void assign(It first, It last) {
    clear();
    append(first, last);
  }
  void assign(size_t count, const T& value) {
    clear();
    reserve(count);
    for (size_t i = 0; i < count; ++i) emplace_back(value);
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    // Capacity doubles, so with N = 2 the third element moves the list to a block of 4 and the
    // fifth to one of 8. Widening to size_t first keeps the doubling from wrapping at 32 bits.
    if (size_ == capacity_) grow(size_t{capacity_} * 2);
    T* slot = new (ptr() + size_) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }
  // The list must not be empty, or the unsigned size_ would wrap around.
  void pop_back() { ptr()[--size_].~T(); }
  // Removes [first, last), moving the rest forward.
  iterator erase(const_iterator first, const_iterator last) {
    T* to = ptr() + (first - ptr());
    T* from = ptr() + (last - ptr());
    // Erasing positions 1 and 2 of five elements moves the last two into slots 1 and 2; the two
    // leftover slots at the end are then popped, and the result points at slot 1.
    T* end_of_kept = std::move(from, end(), to);
    while (end() != end_of_kept) pop_back();
    return to;
  }
  // Keeps the capacity, so a list refilled after clearing reuses its heap block.
  void clear() {
    if constexpr (std::is_trivially_destructible_v<T>)
      size_ = 0;
    else
      while (size_) pop_back();
  }
  // Grows to count itself without doubling, and never shrinks.
  void reserve(size_t count) {
    if (count > capacity_) grow(count);
  }
  // Added elements are value-initialised, so numbers start at zero.
  void resize(size_t count) {
    reserve(count);
    while (size_ < count) emplace_back();
    while (size_ > count) pop_back();
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return capacity_; }
  T* data() { return ptr(); }
  const T* data() const { return ptr(); }
  T* begin() { return ptr(); }
  T* end() { return ptr() + size_; }
  const T* begin() const { return ptr(); }
  const T* end() const { return ptr() + size_; }
  T& operator[](size_t i) { return ptr()[i]; }
  const T& operator[](size_t i) const { return ptr()[i]; }
  T& front() { return ptr()[0]; }
  T& back() { return ptr()[size_ - 1]; }
  const T& back() const { return ptr()[size_ - 1]; }
  // The standard vector's bounds check, with its text.
  const T& at(size_t i) const {
    if (i >= size_) {
      char text[128];
      std::snprintf(text, sizeof(text),
                    "vector::_M_range_check: __n (which is %zu) >= this->size() (which is %zu)", i,
                    static_cast<size_t>(size_));
      throw std::out_of_range(text);
    }
    return ptr()[i];
  }

  // Compares length and elements only; an inline list can equal one on the heap.
  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend bool operator==(const SmallVector& a, const std::vector<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  // A list at its inline capacity keeps its elements inside itself: a heap block always holds
  // more than N.
  bool is_inline() const { return capacity_ == N; }
  // The elements were created by placement new inside a byte array, so std::launder is needed to
  // get a usable pointer to them.
  T* inline_data() { return std::launder(reinterpret_cast<T*>(inline_)); }
  const T* inline_data() const { return std::launder(reinterpret_cast<const T*>(inline_)); }
  T* ptr() { return is_inline() ? inline_data() : heap_; }
  const T* ptr() const { return is_inline() ? inline_data() : heap_; }

  template <class It>
  void append(It first, It last) {
    reserve(size_ + static_cast<size_t>(std::distance(first, last)));
    for (; first != last; ++first) emplace_back(*first);
  }
  void grow(size_t count) {
    // For N = 0 doubling gives 0, so the floor of N + 1 provides one slot. It also keeps a heap
    // capacity from equalling N, which would read as inline.
    count = std::max<size_t>(count, N + 1);
    // Checked before allocating, since capacity_ holds only 32 bits.
    if (count > UINT32_MAX) throw std::length_error("SmallVector");
    T* bigger = std::allocator<T>().allocate(count);
    T* old = ptr();
    for (size_t i = 0; i < size_; ++i) {
      new (bigger + i) T(std::move(old[i]));
      old[i].~T();
    }
    // Comes after the old elements are moved out and destroyed, and before heap_ is set: release
    // still needs the old block's address, and heap_ shares its bytes with the inline elements.
    release();
    heap_ = bigger;
    capacity_ = static_cast<uint32_t>(count);
  }
  void release() {
    if (!is_inline()) std::allocator<T>().deallocate(heap_, capacity_);
    // Marks the list as inline again, so a second release frees nothing.
    capacity_ = N;
  }
  // Called with this list empty and inline.
  void take(SmallVector&& other) {
    // A heap block changes hands without touching its elements, so their addresses stay the same.
    // The other list goes back to inline, or both would free the block.
    if (!other.is_inline()) {
      heap_ = other.heap_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.size_ = 0;
      other.capacity_ = N;
    } else if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(inline_, other.inline_, sizeof(inline_));
      size_ = other.size_;
      other.size_ = 0;
    } else {
      // Inline elements can't be handed over, so each is moved across and the emptied originals
      // are then destroyed.
      for (T& value : other) emplace_back(std::move(value));
      other.clear();
    }
  }

  // The inline elements, or the heap block's address. Zeroed, so that a move may copy it whole.
  union {
    T* heap_;
    // At least as large as a pointer, since both share the space: two uint32_t fill 8 bytes, just
    // what a 64-bit pointer takes.
    alignas(T) unsigned char inline_[std::max(N * sizeof(T), sizeof(T*))] = {};
  };
  // 32-bit counts keep the lists small; no list of a graph holds four billion entries.
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
};

}  // namespace VTL
