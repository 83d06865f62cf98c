#pragma once

// AddressSanitizer reserves terabytes of address space for its own books, and its red zones and
// quarantine hold far more memory than the program itself: a limit of address space cannot be
// tried in its build, nor a peak of memory judged.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif
