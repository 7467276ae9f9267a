#include "gridfile/part_threads.h"

namespace gridfile {

namespace {

// A part's thread needs little stack: the scanners' frames and, for a
// number beyond their fast paths, the full conversion's. The default of
// several MiB each is address space that the C library keeps for later
// threads.
constexpr std::size_t kStackBytes = std::size_t{256} << 10;

}  // namespace

PartThreads::~PartThreads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::size_t n = 0; n < started_; ++n) pthread_join(workers_[n].thread, nullptr);
}

bool PartThreads::start(Worker& worker) {
  worker.owner = this;
  worker.index = started_;
  worker.seen = generation_;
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
  std::unique_lock lock(mutex_);
  // A thread started now waits for the run below, not one before it.
  while (started_ < count) {
    if (!start(workers_[started_])) return false;
    ++started_;
  }
  task_ = task;
  context_ = context;
  count_ = count;
  pending_ = count;
  ++generation_;
  wake_.notify_all();
  done_.wait(lock, [this] { return pending_ == 0; });
  return true;
}

void* PartThreads::loop(void* argument) noexcept {
  Worker& worker = *static_cast<Worker*>(argument);
  PartThreads& owner = *worker.owner;
  std::unique_lock lock(owner.mutex_);
  for (;;) {
    owner.wake_.wait(lock, [&] { return owner.stopping_ || owner.generation_ != worker.seen; });
    if (owner.stopping_) return nullptr;
    worker.seen = owner.generation_;
    if (worker.index >= owner.count_) continue;
    const Task task = owner.task_;
    void* const context = owner.context_;
    lock.unlock();
    task(context, worker.index);
    lock.lock();
    if (--owner.pending_ == 0) owner.done_.notify_one();
  }
}

}  // namespace gridfile
