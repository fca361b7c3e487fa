// One object a service owner holds: owned by the slot, and published to the
// accessor the rest of the program reads (a lower layer's registration)
// exactly while it is there.
#pragma once

#include <memory>
#include <new>
#include <utility>

template <class T>
class CServiceSlot {
 public:
  using Publish = void (*)(T*);

  explicit CServiceSlot(Publish publish = nullptr) : m_publish(publish) {}
  ~CServiceSlot() { Reset(); }
  CServiceSlot(const CServiceSlot&) = delete;
  CServiceSlot& operator=(const CServiceSlot&) = delete;

  T* Get() const { return m_p.get(); }

  // Puts the object in place of the one held (null empties the slot). The
  // old one is withdrawn from its accessor before it is deleted, so nothing
  // finds it while it goes; the new one is published after that.
  void Reset(std::unique_ptr<T> object = nullptr) {
    if (m_p) {
      if (m_publish) m_publish(nullptr);
      std::unique_ptr<T> old = std::move(m_p);
      old.reset();
    }
    m_p = std::move(object);
    if (m_p && m_publish) m_publish(m_p.get());
  }

  // Makes the object with `make` when the slot is empty; an allocation that
  // fails leaves the slot empty. Returns what the slot holds.
  template <class Make>
  T* MakeIfEmpty(Make make) {
    if (!m_p) {
      try {
        Reset(make());
      } catch (const std::bad_alloc&) {
        Reset();
      }
    }
    return m_p.get();
  }

 private:
  std::unique_ptr<T> m_p;
  Publish m_publish;
};
