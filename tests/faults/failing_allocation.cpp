// Replaces every plain form of operator new and delete, so that all of them, also the ones called
// from inside Qt, allocate and free alike (a sanitizer would object to a mix). The aligned forms
// are left as they are: they pair only with each other.
#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {
bool armed = false;
bool failed = false;

void* Allocate(std::size_t size) {
  if (armed) {
    armed = false;
    failed = true;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
}  // namespace

void FailNextAllocation() {
  failed = false;
  armed = true;
}
bool AllocationFailed() { return failed; }

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
