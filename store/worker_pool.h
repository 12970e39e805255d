#pragma once
// A few threads kept for the life of one import or index rebuild, to compute
// the index of many births at once (each birth's query is independent).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::store {

class WorkerPool {
 public:
  // `threads` in all, the caller's among them: 0 or 1 starts none.
  explicit WorkerPool(unsigned threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  // Calls work(i) once for each i below `count`, on every thread, and
  // returns when all are done. `work` must not throw.
  void Run(std::size_t count, const std::function<void(std::size_t)>& work);

 private:
  void Drain();
  void Serve();

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, finished_;
  const std::function<void(std::size_t)>* work_ = nullptr;
  std::size_t count_ = 0;
  std::atomic<std::size_t> next_{0};
  unsigned busy_ = 0;
  std::uint64_t round_ = 0;
  bool stopping_ = false;
};

}  // namespace velmora::store
