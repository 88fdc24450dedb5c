// Whether this build runs under AddressSanitizer, for the checks whose figures it changes, and its
// leak check when it does.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SUPPORT_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUPPORT_UNDER_ASAN 1
#endif
#endif

#ifdef SUPPORT_UNDER_ASAN
#include <sanitizer/lsan_interface.h>
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

// What the leak checker finds now, "none" or "found"; "unchecked" without the sanitizer.
inline const char* LeakCheck() {
#ifdef SUPPORT_UNDER_ASAN
  return __lsan_do_recoverable_leak_check() == 0 ? "none" : "found";
#else
  return "unchecked";
#endif
}
