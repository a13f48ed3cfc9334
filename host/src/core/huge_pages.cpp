#include "huge_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace pawnforge {

namespace {

std::size_t roundUp(std::size_t bytes) {
  return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

void* mapLarge(std::size_t bytes) {
  // Huge pages need an aligned start: map one page more and give back what lies outside.
  const std::size_t size = roundUp(bytes);
  void* raw =
      ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t{kHugePage - 1};
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::size_t tail = start + size + kHugePage - (aligned + size);
  if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + size), tail);
  ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);  // a hint: fine to refuse
  return reinterpret_cast<void*>(aligned);
}

void unmapLarge(void* block, std::size_t bytes) noexcept {
  ::munmap(block, roundUp(bytes));
}

}  // namespace pawnforge
