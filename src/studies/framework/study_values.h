// The points of one study output line. Nearly every line holds one point a
// bar from its first bar on, so the values lie in one array of doubles and
// the bars follow from the positions: a full computation then writes 8
// bytes a point, not 16, and a long line is bound by those stores. A line
// whose bars skip keeps them in a second array beside the values.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// One point of an output line: `bar` is the position in the study's series
// (0 = oldest bar).
struct CStudyValue {
  int32_t bar = 0;
  double value = 0.0;
  bool operator==(const CStudyValue&) const = default;
};

class CStudyValueArray;

// A point of a line as the line holds it: its bar, and its value to write.
// A whole point assigned may move its bar too.
struct CStudyValueRef {
  CStudyValueRef(int32_t bar_, double& value_, CStudyValueArray* line_, size_t at_)
      : bar(bar_), value(value_), line(line_), at(at_) {}
  CStudyValueRef(const CStudyValueRef&) = default;
  const int32_t bar;
  double& value;
  CStudyValueArray* line;
  size_t at;
  operator CStudyValue() const { return {bar, value}; }
  inline CStudyValueRef& operator=(CStudyValue point);
  CStudyValueRef& operator=(const CStudyValueRef& other) { return *this = CStudyValue(other); }
};

// Leaves the doubles a line grows by unwritten: a full computation writes
// each of them next. The array starts on a cache line, so a long line's
// wide stores never straddle two.
template <class T>
struct CUninitAllocator : std::allocator<T> {
  static constexpr std::align_val_t kAlignment{64};
  template <class U>
  struct rebind {
    using other = CUninitAllocator<U>;
  };
  CUninitAllocator() = default;
  template <class U>
  CUninitAllocator(const CUninitAllocator<U>&) noexcept {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlignment)); }
  void deallocate(T* p, size_t) noexcept { ::operator delete(p, kAlignment); }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

class CStudyValueArray {
 public:
  using value_type = CStudyValue;
  using size_type = size_t;
  using Doubles = std::vector<double, CUninitAllocator<double>>;

  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = CStudyValue;
    using difference_type = std::ptrdiff_t;
    using reference = CStudyValue;
    struct pointer {
      CStudyValue point;
      const CStudyValue* operator->() const { return &point; }
    };

    const_iterator() = default;
    const_iterator(const CStudyValueArray* line, size_t at) : m_line(line), m_at(static_cast<std::ptrdiff_t>(at)) {}
    CStudyValue operator*() const { return (*m_line)[static_cast<size_t>(m_at)]; }
    pointer operator->() const { return {**this}; }
    CStudyValue operator[](difference_type d) const { return (*m_line)[static_cast<size_t>(m_at + d)]; }
    const_iterator& operator++() { return ++m_at, *this; }
    const_iterator operator++(int) { return {m_line, static_cast<size_t>(m_at++)}; }
    const_iterator& operator--() { return --m_at, *this; }
    const_iterator operator--(int) { return {m_line, static_cast<size_t>(m_at--)}; }
    const_iterator& operator+=(difference_type d) { return m_at += d, *this; }
    const_iterator& operator-=(difference_type d) { return m_at -= d, *this; }
    friend const_iterator operator+(const_iterator it, difference_type d) { return it += d; }
    friend const_iterator operator+(difference_type d, const_iterator it) { return it += d; }
    friend const_iterator operator-(const_iterator it, difference_type d) { return it -= d; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) { return a.m_at - b.m_at; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_at == b.m_at; }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_at <=> b.m_at; }
    size_t Index() const { return static_cast<size_t>(m_at); }

   private:
    const CStudyValueArray* m_line = nullptr;
    std::ptrdiff_t m_at = 0;
  };
  using iterator = const_iterator;

  CStudyValueArray() = default;
  CStudyValueArray(std::initializer_list<CStudyValue> points) {
    for (const CStudyValue& p : points) push_back(p);
  }
  CStudyValueArray(const CStudyValueArray&) = default;
  CStudyValueArray& operator=(const CStudyValueArray&) = default;
  // The line moved from is left empty, ready for a new run.
  CStudyValueArray(CStudyValueArray&& other) noexcept
      : m_values(std::move(other.m_values)),
        m_bars(std::move(other.m_bars)),
        m_first(other.m_first),
        m_next(other.m_next) {
    other.clear();
  }
  CStudyValueArray& operator=(CStudyValueArray&& other) noexcept {
    if (this != &other) {
      m_values = std::move(other.m_values);
      m_bars = std::move(other.m_bars);
      m_first = other.m_first;
      m_next = other.m_next;
      other.clear();
    }
    return *this;
  }

  size_t size() const { return m_values.size(); }
  bool empty() const { return m_values.empty(); }
  size_t capacity() const { return m_values.capacity(); }
  void reserve(size_t n) { m_values.reserve(n); }
  // The newest points past the first n taken off.
  void Truncate(size_t n) {
    if (n >= size()) return;
    m_values.resize(n);
    if (!m_bars.empty()) m_bars.resize(n);
    Resync();
  }
  void clear() {
    m_values.clear();
    m_bars.clear();
    m_first = 0;
    Resync();
  }

  int32_t BarAt(size_t i) const { return m_bars.empty() ? m_first + static_cast<int32_t>(i) : m_bars[i]; }
  double ValueAt(size_t i) const { return m_values[i]; }
  CStudyValue operator[](size_t i) const { return {BarAt(i), m_values[i]}; }
  CStudyValueRef operator[](size_t i) { return {BarAt(i), m_values[i], this, i}; }
  CStudyValue front() const { return (*this)[0]; }
  CStudyValueRef front() { return (*this)[0]; }
  CStudyValue back() const { return (*this)[size() - 1]; }
  CStudyValueRef back() { return (*this)[size() - 1]; }

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(CStudyValue point) {
    if (point.bar == m_next) [[likely]] {
      ++m_next;
      m_values.push_back(point.value);
      return;
    }
    PushOffRun(point);
  }
  void emplace_back(int32_t bar, double value) { push_back({bar, value}); }
  void pop_back() {
    m_values.pop_back();
    if (!m_bars.empty()) m_bars.pop_back();
    Resync();
  }
  // Points [from, to) taken out.
  void erase(const_iterator from, const_iterator to);
  // A point's value and bar replaced.
  void Set(size_t i, CStudyValue point);

  // The line made `count` points of the bars first, first + 1, ...; their
  // values, to be written next, are returned (the old ones where the line
  // held them, else unwritten).
  double* Run(int32_t first, size_t count) {
    m_bars.clear();
    m_first = first;
    m_values.resize(count);
    Resync();
    return m_values.data();
  }
  // The line made the points of `source`'s bars from its point `from` on,
  // run or not; their values, to be written next, are returned.
  double* RunAlong(const CStudyValueArray& source, size_t from) {
    const size_t count = from < source.size() ? source.size() - from : 0;
    if (source.m_bars.empty()) return Run(source.m_first + static_cast<int32_t>(from), count);
    m_bars.assign(source.m_bars.begin() + static_cast<std::ptrdiff_t>(from), source.m_bars.end());
    m_values.resize(count);
    Resync();
    return m_values.data();
  }
  // True while the bars run one by one from the first.
  bool IsRun() const { return m_bars.empty(); }
  int32_t FirstBar() const { return BarAt(0); }
  // The values in point order.
  const double* ValueData() const { return m_values.data(); }
  double* ValueData() { return m_values.data(); }

  friend bool operator==(const CStudyValueArray& a, const CStudyValueArray& b);

 private:
  // m_next while the line is empty, and once its bars are spelled out:
  // values no bar has.
  static constexpr int64_t kEmpty = int64_t{INT32_MIN} - 1;
  static constexpr int64_t kSpelled = int64_t{INT32_MIN} - 2;

  // The bars written out, from here on kept beside the values.
  void SpellOutBars();
  // A point whose bar does not follow the run: the first point starts one,
  // any other spells the bars out.
  void PushOffRun(CStudyValue point);
  void Resync() {
    m_next = !m_bars.empty()    ? kSpelled
             : m_values.empty() ? kEmpty
                                : int64_t{m_first} + static_cast<int64_t>(m_values.size());
  }

  Doubles m_values;
  std::vector<int32_t> m_bars;  // empty while the bars run from m_first
  int32_t m_first = 0;
  // The bar a point appended would need to carry on the run.
  int64_t m_next = kEmpty;
};

inline void CStudyValueArray::PushOffRun(CStudyValue point) {
  if (m_bars.empty()) {
    if (m_values.empty()) {
      m_first = point.bar;
      m_values.push_back(point.value);
      m_next = int64_t{point.bar} + 1;
      return;
    }
    SpellOutBars();
  }
  m_bars.push_back(point.bar);
  m_values.push_back(point.value);
}

inline void CStudyValueArray::SpellOutBars() {
  m_bars.resize(m_values.size());
  for (size_t i = 0; i < m_bars.size(); ++i) m_bars[i] = m_first + static_cast<int32_t>(i);
  m_next = kSpelled;
}

inline void CStudyValueArray::erase(const_iterator from, const_iterator to) {
  const size_t a = from.Index();
  const size_t b = to.Index();
  if (a >= b) return;
  if (b == size()) {
    Truncate(a);
    return;
  }
  if (m_bars.empty() && a == 0) {
    // The points went from the front: the run starts later.
    m_first += static_cast<int32_t>(b);
  } else {
    if (m_bars.empty()) SpellOutBars();
    m_bars.erase(m_bars.begin() + static_cast<std::ptrdiff_t>(a), m_bars.begin() + static_cast<std::ptrdiff_t>(b));
  }
  m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(a), m_values.begin() + static_cast<std::ptrdiff_t>(b));
  Resync();
}

inline void CStudyValueArray::Set(size_t i, CStudyValue point) {
  if (point.bar != BarAt(i)) {
    if (m_bars.empty()) SpellOutBars();
    m_bars[i] = point.bar;
  }
  m_values[i] = point.value;
}

inline CStudyValueRef& CStudyValueRef::operator=(CStudyValue point) {
  line->Set(at, point);
  return *this;
}

inline bool operator==(const CStudyValueArray& a, const CStudyValueArray& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Writes a line's points, bar by bar, into one run of values while each
// bar follows the one before; a bar left out ends the run, and the points
// after it are appended one by one. Done() drops what the run left unused.
class CStudyLineWriter {
 public:
  // The points' bars lie in [first, first + most).
  CStudyLineWriter(CStudyValueArray& line, int32_t first, size_t most)
      : m_line(line), m_first(first), m_next(first), m_most(most), m_out(line.Run(first, most)) {}
  void Put(int32_t bar, double value) {
    if (bar == m_next) [[likely]] {
      m_out[bar - m_first] = value;
      ++m_next;
      return;
    }
    PutOffRun(bar, value);
  }
  void Done() {
    if (m_out) m_line.Truncate(static_cast<size_t>(m_next - m_first));
  }

 private:
  void PutOffRun(int32_t bar, double value) {
    if (m_out && m_next == m_first) {
      // Nothing written yet: the run starts at this bar.
      m_most -= static_cast<size_t>(bar - m_first);
      m_out = m_line.Run(bar, m_most);
      m_first = bar;
      m_next = int64_t{bar} + 1;
      m_out[0] = value;
      return;
    }
    if (m_out) {
      m_line.Truncate(static_cast<size_t>(m_next - m_first));
      m_out = nullptr;
      // No bar matches it again.
      m_next = INT64_MIN;
    }
    m_line.push_back({bar, value});
  }

  CStudyValueArray& m_line;
  int32_t m_first;
  int64_t m_next;
  size_t m_most;
  double* m_out;
};
