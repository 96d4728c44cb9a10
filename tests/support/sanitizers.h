// Whether this test binary runs under a sanitizer (address or thread):
// such a build runs each program several times slower and with memory of
// its own, so sweeps take a spread of their points and memory bounds are
// measured in the plain build only.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define ZK_TEST_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZK_TEST_ADDRESS_SANITIZED 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define ZK_TEST_THREAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZK_TEST_THREAD_SANITIZED 1
#endif
#endif

namespace zktest {

// ThreadSanitizer alone: its runtime takes every signal first and hands it
// on to the program only at points of its own choosing, so a test that
// stops a program with threads by a signal cannot count on its arrival.
#ifdef ZK_TEST_THREAD_SANITIZED
inline constexpr bool kThreadSanitized = true;
#else
inline constexpr bool kThreadSanitized = false;
#endif

#ifdef ZK_TEST_ADDRESS_SANITIZED
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = kThreadSanitized;
#endif

}  // namespace zktest
