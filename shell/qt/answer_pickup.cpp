#include "answer_pickup.hpp"

#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace velorane {

namespace {

// Reads a kept answer's bytes in place; the answer (and its share of the budget) goes
// when the device does, that is when the web engine has read the reply.
class AnswerDevice : public QIODevice {
 public:
  AnswerDevice(std::shared_ptr<CommandResult> answer, QObject* owner) : QIODevice(owner), answer_(std::move(answer)) {
    open(QIODevice::ReadOnly);
  }
  bool isSequential() const override { return false; }
  qint64 size() const override { return qint64(answer_->bytes->size()); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    const Bytes& bytes = *answer_->bytes;
    const qint64 at = pos();
    if (at >= qint64(bytes.size())) return 0;
    const qint64 n = std::min<qint64>(maxSize, qint64(bytes.size()) - at);
    std::memcpy(data, bytes.data() + at, std::size_t(n));
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::shared_ptr<CommandResult> answer_;
};

}  // namespace

AnswerPickup::AnswerPickup(QObject* parent) : QObject(parent) {
  sweep_.setInterval(std::chrono::milliseconds(kLifetime) / 4);
  connect(&sweep_, &QTimer::timeout, this, [this] { dropExpired(); });
}

QString AnswerPickup::put(CommandResult answer) {
  dropExpired();
  quint64 words[2];
  QRandomGenerator::system()->fillRange(words);
  const QString token = QString::number(words[0], 16).rightJustified(16, '0') +
                        QString::number(words[1], 16).rightJustified(16, '0');
  waiting_[token] = Waiting{std::make_shared<CommandResult>(std::move(answer)),
                            std::chrono::steady_clock::now() + kLifetime};
  if (!sweep_.isActive()) sweep_.start();
  return token;
}

QIODevice* AnswerPickup::take(const QString& token, QObject* owner) {
  dropExpired();
  auto it = waiting_.find(token);
  if (it == waiting_.end() || !it->second.answer->bytes) return nullptr;
  auto* device = new AnswerDevice(std::move(it->second.answer), owner);
  waiting_.erase(it);
  return device;
}

void AnswerPickup::dropExpired() {
  const auto now = std::chrono::steady_clock::now();
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    it = it->second.until <= now ? waiting_.erase(it) : std::next(it);
  }
  if (waiting_.empty()) sweep_.stop();
}

}  // namespace velorane
