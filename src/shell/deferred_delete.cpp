#include "shell/deferred_delete.h"

CDeferredDeleteQueue::CDeferredDeleteQueue(std::chrono::milliseconds cycle)
    : m_cycle(cycle), m_worker([this] { Run(); }) {}

CDeferredDeleteQueue::~CDeferredDeleteQueue() { Stop(); }

CDeferredDeleteQueue* CDeferredDeleteQueue::GetInstance() {
  // Destroyed at exit, which stops the worker and frees what is left.
  static CDeferredDeleteQueue instance;
  return &instance;
}

void CDeferredDeleteQueue::Enqueue(const void* object, int kind, std::function<void()> deleter) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_bStop) {
      m_entries[Key(reinterpret_cast<std::uintptr_t>(object), kind)] = std::move(deleter);
      return;
    }
  }
  deleter();  // no worker any more: delete now, outside the lock
}

void CDeferredDeleteQueue::Run() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_bStop) {
    if (!m_entries.empty()) {
      auto node = m_entries.extract(m_entries.begin());
      lock.unlock();
      node.mapped()();  // the deletion runs outside the lock
      lock.lock();
    }
    ++m_cycles;
    m_wake.wait_for(lock, m_cycle, [this] { return m_bStop; });
  }
}

void CDeferredDeleteQueue::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bStop) return;  // stopped already (or stopping on another thread)
    m_bStop = true;
  }
  m_wake.notify_all();
  m_worker.join();
  std::map<Key, std::function<void()>> left;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    left.swap(m_entries);
  }
  for (auto& [key, deleter] : left) deleter();
}

size_t CDeferredDeleteQueue::GetPendingCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.size();
}

uint64_t CDeferredDeleteQueue::GetCycleCount() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_cycles;
}
