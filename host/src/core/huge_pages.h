#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace pawnforge {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A block of at least kHugePage bytes mapped on its own and marked for transparent huge pages:
// writing a 50 MB text then costs a few dozen page faults instead of 12,800.
void* mapLarge(std::size_t bytes);
void unmapLarge(void* block, std::size_t bytes) noexcept;

// Gives large blocks from mapLarge and smaller ones from the heap, for the texts read and decoded
// while the window starts.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n < kHugePage / sizeof(T)) return std::allocator<T>().allocate(n);
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    return static_cast<T*>(mapLarge(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept {
    if (n < kHugePage / sizeof(T)) return std::allocator<T>().deallocate(block, n);
    unmapLarge(block, n * sizeof(T));
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

using LargeString = std::basic_string<char, std::char_traits<char>, HugePageAllocator<char>>;
using LargeU16String =
    std::basic_string<char16_t, std::char_traits<char16_t>, HugePageAllocator<char16_t>>;

}  // namespace pawnforge
