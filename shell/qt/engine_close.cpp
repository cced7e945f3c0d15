#include "engine_close.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <utility>
#include <vector>

#include "store_activity.hpp"

namespace velorane {

void waitForEngineClose(const std::filesystem::path& profileDir, const std::function<bool()>& stop) {
  const EngineCloseWait wait;
  constexpr int kLookMs = 250;
  QEventLoop loop;
  QTimer timer;
  QElapsedTimer clock;
  clock.start();
  std::vector<StoreFileLook> lastLook = lookAtStores(profileDir);
  std::int64_t lastCpu = processCpuMs();
  qint64 lastLookAt = 0;
  qint64 lastBusy = 0;
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    const qint64 now = clock.elapsed();
    std::vector<StoreFileLook> look = lookAtStores(profileDir);
    const std::int64_t cpu = processCpuMs();
    const bool busy = look != lastLook || (cpu - lastCpu) * 100 > wait.busyPercent * (now - lastLookAt);
    if (busy) lastBusy = now;
    lastLook = std::move(look);
    lastCpu = cpu;
    lastLookAt = now;
    if (stop() || !keepWaiting(wait, int(now), int(now - lastBusy))) loop.quit();
  });
  timer.start(kLookMs);
  loop.exec();
}

void waitForEarlierRun(const std::filesystem::path& profileDir, const std::function<bool()>& stop,
                       const std::function<void()>& waiting) {
  if (!storesHeldElsewhere(profileDir)) return;
  waiting();
  const EngineCloseWait wait;
  QEventLoop loop;
  QTimer timer;
  QElapsedTimer clock;
  clock.start();
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    if (stop() || clock.elapsed() >= wait.capMs + wait.graceMs || !storesHeldElsewhere(profileDir)) loop.quit();
  });
  timer.start(100);
  loop.exec();
}

}  // namespace velorane
