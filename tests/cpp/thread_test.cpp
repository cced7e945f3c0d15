// The context-building thread: real stack size, name, join, carried failure.
#include <gtest/gtest.h>

#include <pthread.h>

#include <stdexcept>
#include <string>

#include "core/thread.hpp"

namespace velorane {
namespace {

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

}  // namespace
}  // namespace velorane
