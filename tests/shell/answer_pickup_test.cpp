// Byte answers waiting for the page: each taken once, holding its share of the budget
// until the page has read it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QIODevice>

#include "answer_pickup.hpp"
#include "byte_budget.hpp"

namespace velorane {
namespace {

TEST(AnswerPickup, EachAnswerIsTakenOnceAndHoldsItsBudgetUntilRead) {
  int argc = 1;
  char name[] = "velorane_shell_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  ByteBudget budget(100);
  AnswerPickup pickup;

  CommandResult answer = CommandResult::binary(Bytes{1, 2, 3});
  answer.hold = budget.reserve(3);
  const QString token = pickup.put(std::move(answer));
  EXPECT_EQ(token.size(), 32);
  EXPECT_EQ(budget.held(), 3u);

  QObject owner;
  QIODevice* device = pickup.take(token, &owner);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->size(), 3);
  EXPECT_EQ(device->readAll(), QByteArray("\x01\x02\x03", 3));
  EXPECT_EQ(pickup.take(token, &owner), nullptr) << "an answer is fetched once";
  EXPECT_EQ(budget.held(), 3u) << "held while the reply is being read";
  delete device;
  EXPECT_EQ(budget.held(), 0u);

  const QString other = pickup.put(CommandResult::binary(Bytes(5)));
  EXPECT_NE(other, token);
  EXPECT_EQ(pickup.take(QStringLiteral("0123"), &owner), nullptr);
  pickup.clear();
  EXPECT_EQ(pickup.take(other, &owner), nullptr);
  EXPECT_EQ(pickup.count(), 0u);
}

}  // namespace
}  // namespace velorane
