/*
 * Spreads indexed work over a fixed set of threads plus the caller. Run publishes the work under
 * the mutex and raises round_, and each pool thread wakes because its last served round differs
 * from round_. Every thread, the caller included, then claims indices from the shared atomic
 * counter. Run returns only after each pool thread has decremented busy_, so `work` stays
 * referenced no longer than the call.
 */
#include "worker_pool.h"

namespace velmora::store {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 1; i < threads; ++i) threads_.emplace_back([this] { Serve(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::Drain() {
  // The atomic post-increment gives each index to exactly one thread, and any index at or past
  // count_ ends that thread's share.
  for (std::size_t i = next_++; i < count_; i = next_++) (*work_)(i);
}

void WorkerPool::Serve() {
  std::uint64_t served = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || round_ != served; });
      if (stopping_) return;
      served = round_;
    }
    Drain();
    {
      std::lock_guard lock(mutex_);
      --busy_;
    }
    finished_.notify_one();
  }
}

void WorkerPool::Run(std::size_t count, const std::function<void(std::size_t)>& work) {
  if (threads_.empty() || count < 2) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    work_ = &work;
    count_ = count;
    next_ = 0;
    busy_ = static_cast<unsigned>(threads_.size());
    ++round_;
  }
  wake_.notify_all();
  Drain();
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return busy_ == 0; });
}

}  // namespace velmora::store
