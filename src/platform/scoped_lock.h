// A re-entrant critical section and the scope guard that holds it. Windows
// that guard their data (the market profile, the option page, the full page
// and the monitor views) keep one critical section each and take it through
// a CScopedLock, so that every way out of a scope, an exception included,
// releases it.
#pragma once

#include <mutex>

class CCriticalSection {
 public:
  CCriticalSection() = default;
  virtual ~CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  // The same thread may enter again; each Lock needs its Unlock.
  void Lock() { m_mutex.lock(); }
  bool TryLock() { return m_mutex.try_lock(); }
  virtual void Unlock() { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

class CScopedLock {
 public:
  // Enters the section at once; a null section guards nothing.
  explicit CScopedLock(CCriticalSection* section) : m_pSection(section) {
    if (m_pSection) m_pSection->Lock();
  }
  ~CScopedLock() {
    if (m_pSection) m_pSection->Unlock();
  }
  CScopedLock(const CScopedLock&) = delete;
  CScopedLock& operator=(const CScopedLock&) = delete;

 private:
  CCriticalSection* m_pSection;
};
