// Whether this test binary runs under a sanitizer (address or thread):
// such a build runs each program several times slower and with memory of
// its own, so sweeps take a spread of their points and memory bounds are
// measured in the plain build only.
#pragma once

namespace zktest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

}  // namespace zktest
