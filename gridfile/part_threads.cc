#include "gridfile/part_threads.h"

#include <algorithm>

namespace gridfile {

namespace {

// A part's thread needs little stack: the scanners' frames and, for a
// number beyond their fast paths, the full conversion's. The default of
// several MiB each is address space that the C library keeps for later
// threads.
constexpr std::size_t kStackBytes = std::size_t{256} << 10;

}  // namespace

PartThreads::~PartThreads() {
  stopping_ = true;
  if (keep_) {
    for (std::size_t n = 0; n < started_; ++n) workers_[n].go.release();
  }
  for (std::size_t n = 0; n < started_; ++n) pthread_join(workers_[n].thread, nullptr);
}

bool PartThreads::start(Worker& worker) {
  worker.owner = this;
  worker.index = started_;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
#ifdef _WIN32
  bool ready = pthread_attr_setstacksize(&attributes, kStackBytes) == 0;
#else
  worker.stack = mapMemory(kStackBytes);
  bool ready = worker.stack && pthread_attr_setstack(&attributes, worker.stack.get(), kStackBytes) == 0;
#endif
  ready = ready && pthread_create(&worker.thread, &attributes, loop, &worker) == 0;
  pthread_attr_destroy(&attributes);
  if (!ready) worker.stack.reset();
  return ready;
}

bool PartThreads::run(std::size_t count, Task task, void* context) {
  if (count > kMost) return false;
  // What the thread starts and the semaphores' release and acquire hand
  // on: the task, and each task's work to the caller.
  task_ = task;
  context_ = context;
  pending_.store(count, std::memory_order_relaxed);
  const std::size_t waiting = std::min(started_, count);
  // A thread started now takes its task at once: a wake-up less, which on
  // a loaded machine is a wait for a processor less.
  while (started_ < count && start(workers_[started_])) ++started_;
  for (std::size_t n = 0; n < waiting; ++n) workers_[n].go.release();
  // The tasks no thread could be started for count as ended; the others
  // are waited for all the same, since they use the caller's context.
  const std::size_t missing = count - std::min(started_, count);
  if (missing == 0 || pending_.fetch_sub(missing, std::memory_order_acq_rel) != missing) done_.acquire();
  return missing == 0;
}

void* PartThreads::loop(void* argument) noexcept {
  Worker& worker = *static_cast<Worker*>(argument);
  PartThreads& owner = *worker.owner;
  for (bool first = true;; first = false) {
    if (!first) {
      worker.go.acquire();
      if (owner.stopping_) return nullptr;
    }
    owner.task_(owner.context_, worker.index);
    // Read before the caller may go on: a set that keeps no threads ends.
    const bool keep = owner.keep_;
    if (owner.pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) owner.done_.release();
    if (!keep) return nullptr;
  }
}

}  // namespace gridfile
