// Deferred deletion: large objects and record queues that the user-interface
// thread hands over are deleted by a worker thread, one every cycle (10 ms),
// so that freeing them does not stall the windows. What is handed over must
// no longer be reachable from any other thread; the queue owns it from then
// on.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>

class CDeferredDeleteQueue {
 public:
  // Kinds of hand-over: the object itself, or the contents of one of the
  // intraday view's two record queues.
  enum Kind { kObject = 0, kRecordQueue = 1, kSecondRecordQueue = 2 };

  explicit CDeferredDeleteQueue(std::chrono::milliseconds cycle = std::chrono::milliseconds(10));
  // Stops the worker (deleting whatever is still queued).
  ~CDeferredDeleteQueue();
  CDeferredDeleteQueue(const CDeferredDeleteQueue&) = delete;
  CDeferredDeleteQueue& operator=(const CDeferredDeleteQueue&) = delete;

  // The program's one queue, made (and its worker started) on first use and
  // stopped at exit.
  static CDeferredDeleteQueue* GetInstance();

  // Kind 0 queues `object` itself; kinds 1 and 2 (for a std::deque) move its
  // contents into a new queue that is queued instead (the caller's queue is
  // left empty and stays the caller's); any other kind does nothing. The
  // same object queued twice under one kind is deleted once. After Stop the
  // object is deleted at once. Any thread may add.
  template <class T>
  void Add(T* object, int kind = kObject) {
    if (!object) return;
    if (kind == kObject) {
      Enqueue(object, kind, [object] { delete object; });
      return;
    }
    if constexpr (IsDeque<T>::value) {
      if (kind == kRecordQueue || kind == kSecondRecordQueue) {
        auto* moved = new T(std::move(*object));
        object->clear();
        Enqueue(moved, kind, [moved] { delete moved; });
      }
    }
  }

  // Sets the stop flag, waits for the worker to end, and deletes whatever is
  // still queued. Later calls do nothing.
  void Stop();

  // Entries waiting for the worker.
  size_t GetPendingCount() const;
  // Cycles the worker has finished; once it is above 0 the worker waits for
  // its next cycle.
  uint64_t GetCycleCount() const;

 private:
  template <class T>
  struct IsDeque : std::false_type {};
  template <class R, class A>
  struct IsDeque<std::deque<R, A>> : std::true_type {};

  // The key is the object's address with the kind: 64-bit safe, and the
  // same hand-over twice replaces the first entry.
  using Key = std::pair<std::uintptr_t, int>;

  void Enqueue(const void* object, int kind, std::function<void()> deleter);
  void Run();

  const std::chrono::milliseconds m_cycle;
  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::map<Key, std::function<void()>> m_entries;
  bool m_bStop = false;
  uint64_t m_cycles = 0;
  std::thread m_worker;
};
