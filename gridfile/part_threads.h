#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <semaphore>

#include <pthread.h>

#include "gridfile/mapped_memory.h"

namespace gridfile {

// The threads that the parts of a parallel read run in, started when a
// read first needs them and kept for the reads after it until the object
// ends. A read makes a set of its own that ends with it; a process that
// reads grids without end keeps one for all of them, since every thread
// started costs memory that may stay taken after it ends (the sanitizers
// keep a record of each).
class PartThreads {
 public:
  // At most this many tasks run at once.
  static constexpr std::size_t kMost = 8;
  // The work of task n of a run, with the context the run was given. It
  // must not throw.
  using Task = void (*)(void* context, std::size_t n) noexcept;

  // Threads kept for the next run, or (`keep` false) ended with their task,
  // for a set that serves one run.
  explicit PartThreads(bool keep = true) : keep_(keep) {}
  ~PartThreads();
  PartThreads(const PartThreads&) = delete;
  PartThreads& operator=(const PartThreads&) = delete;

  // Runs task(context, n) for n = 0 .. count - 1, each in a thread of its
  // own, and returns once all have ended. False when there are more than
  // kMost (then none ran), or when threads for all could not be started
  // (no memory for a stack, say): then some did not run, and the others
  // have ended too.
  bool run(std::size_t count, Task task, void* context);

 private:
  // One thread: its stack (not on Windows, where the system maps it) and
  // what it waits on for its next task. Each waits on its own, so that a
  // run wakes its threads without their taking one lock in turn.
  struct Worker {
    PartThreads* owner = nullptr;
    std::size_t index = 0;
    std::binary_semaphore go{0};
    MappedMemory stack;
    pthread_t thread{};
  };

  bool start(Worker& worker);
  static void* loop(void* argument) noexcept;

  const bool keep_;
  Task task_ = nullptr;
  void* context_ = nullptr;
  bool stopping_ = false;
  std::atomic<std::size_t> pending_ = 0;  // tasks of this run not yet ended
  std::binary_semaphore done_{0};         // the run's last task has ended
  std::array<Worker, kMost> workers_;
  std::size_t started_ = 0;
};

}  // namespace gridfile
