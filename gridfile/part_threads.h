#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include <pthread.h>

#include "gridfile/mapped_memory.h"

namespace gridfile {

// The threads that the parts of a parallel read run in, started when a
// read first needs them and kept for the reads after it until the object
// ends. A program makes one for a read (or keeps one for all its grids); a
// process that reads grids without end keeps one for all of them, since
// every thread started costs memory that may stay taken after it ends
// (the sanitizers keep a record of each).
class PartThreads {
 public:
  // At most this many tasks run at once.
  static constexpr std::size_t kMost = 8;
  // The work of task n of a run, with the context the run was given. It
  // must not throw.
  using Task = void (*)(void* context, std::size_t n) noexcept;

  PartThreads() = default;
  ~PartThreads();
  PartThreads(const PartThreads&) = delete;
  PartThreads& operator=(const PartThreads&) = delete;

  // Runs task(context, n) for n = 0 .. count - 1, each in a thread of its
  // own, and returns once all have ended. False when there are more than
  // kMost or their threads could not be started (no memory for a stack,
  // say): then none of them ran.
  bool run(std::size_t count, Task task, void* context);

 private:
  // One thread: its stack (not on Windows, where the system maps it) and
  // the last run it took part in.
  struct Worker {
    PartThreads* owner = nullptr;
    std::size_t index = 0;
    std::uint64_t seen = 0;
    MappedMemory stack;
    pthread_t thread{};
  };

  bool start(Worker& worker);
  static void* loop(void* argument) noexcept;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t generation_ = 0;  // counts the runs; a worker takes each once
  bool stopping_ = false;
  Task task_ = nullptr;
  void* context_ = nullptr;
  std::size_t count_ = 0;
  std::size_t pending_ = 0;  // tasks of this run not yet ended
  std::array<Worker, kMost> workers_;
  std::size_t started_ = 0;
};

}  // namespace gridfile
