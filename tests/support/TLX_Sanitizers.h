// Which sanitizer the test code is compiled under. GCC tells it by a macro
// (__SANITIZE_ADDRESS__, __SANITIZE_THREAD__), clang by a feature test; the test build
// compiles with clang and the release build's tests with GCC, so both are asked here.
// Defines TLX_TEST_ASAN and TLX_TEST_TSAN to 1 where they apply. Header-only.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TLX_TEST_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#define TLX_TEST_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(TLX_TEST_ASAN)
#define TLX_TEST_ASAN 1
#endif
#if __has_feature(thread_sanitizer) && !defined(TLX_TEST_TSAN)
#define TLX_TEST_TSAN 1
#endif
#endif
