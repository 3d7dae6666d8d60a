// SmallStack: runs part of a test on a thread with a small stack, so that a
// walk taking a stack frame per level of a deep input fails there instead of
// passing on the main thread's large stack.
//
//   automation::testing::OnSmallStack([&] { EXPECT_EQ(Depth(deepTree), 1024); });
#pragma once

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>

namespace automation::testing {

// kSmallStack is less than a walk at a file's depth limit needs when it
// takes a frame per level, and ample for one that does not.
inline constexpr size_t kSmallStack = 256 * 1024;

// OnSmallStack runs `work` on a thread with a stack of `bytes` and waits for
// it; an exception that leaves `work` is raised again on the calling thread.
inline void OnSmallStack(const std::function<void()>& work, size_t bytes = kSmallStack) {
  struct Job {
    const std::function<void()>* work;
    std::exception_ptr failure;
  } job{&work, nullptr};
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) throw std::runtime_error("pthread_attr_init failed");
  if (pthread_attr_setstacksize(&attr, bytes) != 0) {
    pthread_attr_destroy(&attr);
    throw std::runtime_error("pthread_attr_setstacksize failed");
  }
  auto run = [](void* arg) -> void* {
    auto* j = static_cast<Job*>(arg);
    try {
      (*j->work)();
    } catch (...) {
      j->failure = std::current_exception();
    }
    return nullptr;
  };
  pthread_t thread;
  int started = pthread_create(&thread, &attr, run, &job);
  pthread_attr_destroy(&attr);
  if (started != 0) throw std::runtime_error("pthread_create failed");
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace automation::testing
