#include "thread.hpp"

#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#include <climits>
#else
#include <pthread.h>
#include <unistd.h>
#include <climits>
#endif

namespace velorane {
namespace {

struct ThreadJob {
  std::string name;
  std::function<void()> fn;
  std::exception_ptr failure;
};

void runJob(ThreadJob& job) {
  try {
    job.fn();
  } catch (...) {
    job.failure = std::current_exception();
  }
}

#ifdef _WIN32

unsigned __stdcall trampoline(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
  // SetThreadDescription exists from Windows 10 1607 on; look it up so older systems still run.
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (HMODULE kernel = GetModuleHandleW(L"kernel32.dll")) {
    auto setDescription =
        reinterpret_cast<SetDescription>(GetProcAddress(kernel, "SetThreadDescription"));
    if (setDescription != nullptr) {
      std::wstring wide(job->name.begin(), job->name.end());
      setDescription(GetCurrentThread(), wide.c_str());
    }
  }
  runJob(*job);
  return 0;
}

std::optional<std::string> startAndJoin(ThreadJob& job, std::size_t stackBytes) {
  // The system takes the size in 32 bits: a larger one, cut short, would start the thread with
  // another stack than asked.
  if (stackBytes > UINT_MAX) return std::string(std::strerror(EINVAL));
  uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), &trampoline, &job,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) {
    int err = errno;
    return std::string(std::strerror(err));
  }
  HANDLE h = reinterpret_cast<HANDLE>(handle);
  WaitForSingleObject(h, INFINITE);
  CloseHandle(h);
  return std::nullopt;
}

#else

void* trampoline(void* arg) {
  auto* job = static_cast<ThreadJob*>(arg);
#if defined(__APPLE__)
  pthread_setname_np(job->name.c_str());
#else
  pthread_setname_np(pthread_self(), job->name.c_str());
#endif
  runJob(*job);
  return nullptr;
}

std::string systemError(int err) { return std::generic_category().message(err); }

std::optional<std::string> startAndJoin(ThreadJob& job, std::size_t stackBytes) {
  long page = sysconf(_SC_PAGESIZE);
  std::size_t pageSize = page > 0 ? static_cast<std::size_t>(page) : 4096;
  std::size_t size = (stackBytes + pageSize - 1) / pageSize * pageSize;
#ifdef PTHREAD_STACK_MIN
  if (size < static_cast<std::size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
#endif
  pthread_attr_t attr;
  if (int err = pthread_attr_init(&attr)) return systemError(err);
  std::unique_ptr<pthread_attr_t, int (*)(pthread_attr_t*)> guard(&attr, &pthread_attr_destroy);
  if (int err = pthread_attr_setstacksize(&attr, size)) return systemError(err);
  pthread_t thread;
  if (int err = pthread_create(&thread, &attr, &trampoline, &job)) return systemError(err);
  if (int err = pthread_join(thread, nullptr)) return systemError(err);
  return std::nullopt;
}

#endif

}  // namespace

std::optional<std::string> runOnThreadWithStack(const char* name, std::size_t stackBytes,
                                                std::function<void()> fn) {
  ThreadJob job;
  job.name = name != nullptr ? name : "";
  if (job.name.size() > 15) job.name.resize(15);
  job.fn = std::move(fn);
  if (std::optional<std::string> error = startAndJoin(job, stackBytes)) return error;
  if (job.failure) std::rethrow_exception(job.failure);
  return std::nullopt;
}

}  // namespace velorane
