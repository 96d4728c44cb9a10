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

// ThreadSanitizer alone: its runtime takes every signal first and hands it
// on to the program only at points of its own choosing, so a test that
// stops a program with threads by a signal cannot count on its arrival.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitized = true;
#else
inline constexpr bool kThreadSanitized = false;
#endif
#else
inline constexpr bool kThreadSanitized = false;
#endif

}  // namespace zktest
