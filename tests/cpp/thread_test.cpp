// The context-building thread: real stack size, name, join, carried failure.
#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <pthread.h>
#endif

#include <stdexcept>
#include <string>

#include "core/thread.hpp"

namespace velorane {
namespace {

#ifdef _WIN32

// The calling thread's stack as reserved (Windows commits it as it grows), and its description.
std::size_t currentStackBytes() {
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return std::size_t(high - low);
}

std::string currentThreadName() {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const auto get = reinterpret_cast<GetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  PWSTR text = nullptr;
  if (get == nullptr || FAILED(get(GetCurrentThread(), &text)) || text == nullptr) return {};
  std::string name;
  for (const wchar_t* c = text; *c != 0; ++c) name += char(*c);
  LocalFree(text);
  return name;
}

TEST(ContextThread, RunsWithAnEightMebibyteStackUnderItsNameAndJoins) {
  std::size_t stack = 0;
  std::string name;
  bool otherThread = false;
  const DWORD caller = GetCurrentThreadId();
  auto error = runOnThreadWithStack("velorane-context", kContextThreadStackBytes, [&] {
    stack = currentStackBytes();
    name = currentThreadName();
    otherThread = GetCurrentThreadId() != caller;
    // The stack is really there: touch most of it.
    volatile char big[7 * 1024 * 1024];
    for (std::size_t i = 0; i < sizeof big; i += 4096) big[i] = 1;
  });
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(kContextThreadStackBytes, 8388608u);
  EXPECT_EQ(stack, 8388608u);
  EXPECT_EQ(name, "velorane-contex");  // cut as on Linux, where a thread name keeps 15 bytes
  EXPECT_TRUE(otherThread);
}

TEST(ContextThread, StackSizeFollowsTheRequestAndFailuresComeBack) {
  std::size_t stack = 0;
  EXPECT_EQ(runOnThreadWithStack("small", 1024 * 1024 + 1, [&] { stack = currentStackBytes(); }), std::nullopt);
  EXPECT_GE(stack, 1024u * 1024u + 1);  // rounded up to the system's 64 KiB
  EXPECT_LE(stack, 1024u * 1024u + 65536);

  EXPECT_THROW(runOnThreadWithStack("fails", kContextThreadStackBytes,
                                    [] { throw std::logic_error("broken constant"); }),
               std::logic_error);
  // A stack no system can give: the thread does not start and the system's text comes back.
  auto error = runOnThreadWithStack("huge", std::size_t(1) << 62, [] {});
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
}

#else

TEST(ContextThread, RunsWithAnEightMebibyteStackUnderItsNameAndJoins) {
  std::size_t stack = 0;
  std::string name;
  bool otherThread = false;
  const pthread_t caller = pthread_self();
  auto error = runOnThreadWithStack("velorane-context", kContextThreadStackBytes, [&] {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    char buf[32] = {};
    pthread_getname_np(pthread_self(), buf, sizeof buf);
    name = buf;
    otherThread = !pthread_equal(caller, pthread_self());
    // The stack is really there: touch most of it.
    volatile char big[7 * 1024 * 1024];
    for (std::size_t i = 0; i < sizeof big; i += 4096) big[i] = 1;
  });
  EXPECT_EQ(error, std::nullopt);
  EXPECT_EQ(kContextThreadStackBytes, 8388608u);
  EXPECT_EQ(stack, 8388608u);
  EXPECT_EQ(name, "velorane-contex");  // Linux keeps 15 bytes of a thread name
  EXPECT_TRUE(otherThread);
}

TEST(ContextThread, StackSizeFollowsTheRequestAndFailuresComeBack) {
  std::size_t stack = 0;
  EXPECT_EQ(runOnThreadWithStack("small", 1024 * 1024 + 1, [&] {
              pthread_attr_t attr;
              pthread_getattr_np(pthread_self(), &attr);
              pthread_attr_getstacksize(&attr, &stack);
              pthread_attr_destroy(&attr);
            }),
            std::nullopt);
  EXPECT_GE(stack, 1024u * 1024u + 1);  // rounded up to whole pages
  EXPECT_LT(stack, 1024u * 1024u + 65536);

  EXPECT_THROW(runOnThreadWithStack("fails", kContextThreadStackBytes,
                                    [] { throw std::logic_error("broken constant"); }),
               std::logic_error);
  // A stack no system can give: the thread does not start and the system's text comes back.
  auto error = runOnThreadWithStack("huge", std::size_t(1) << 62, [] {});
  ASSERT_TRUE(error);
  EXPECT_FALSE(error->empty());
}

#endif

}  // namespace
}  // namespace velorane
