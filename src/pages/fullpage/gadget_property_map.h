// A window gadget's named properties: name to text, kept as one sorted
// array (a page holds thousands of gadgets of a dozen properties each, so
// one block per gadget instead of a tree node per property). It iterates
// in name order, as the stored form writes them.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CGadgetPropertyMap {
 public:
  using value_type = std::pair<std::string, std::string>;
  using const_iterator = std::vector<value_type>::const_iterator;

  CGadgetPropertyMap() = default;
  CGadgetPropertyMap(std::initializer_list<value_type> pairs) {
    for (const value_type& pair : pairs) Set(pair.first, pair.second);
  }

  // The text of `name`, made empty when it was absent.
  std::string& operator[](std::string_view name) {
    const auto it = LowerBound(name);
    if (it != m_pairs.end() && it->first == name) return it->second;
    return m_pairs.insert(it, value_type(std::string(name), std::string()))->second;
  }
  void Set(std::string_view name, std::string text) { (*this)[name] = std::move(text); }
  // Null when absent.
  const std::string* Find(std::string_view name) const {
    const auto it = std::lower_bound(m_pairs.begin(), m_pairs.end(), name,
                                     [](const value_type& pair, std::string_view key) { return pair.first < key; });
    return it != m_pairs.end() && it->first == name ? &it->second : nullptr;
  }
  size_t count(std::string_view name) const { return Find(name) != nullptr ? 1 : 0; }
  size_t size() const { return m_pairs.size(); }
  bool empty() const { return m_pairs.empty(); }
  void clear() { m_pairs.clear(); }
  const_iterator begin() const { return m_pairs.begin(); }
  const_iterator end() const { return m_pairs.end(); }

  friend bool operator==(const CGadgetPropertyMap& a, const CGadgetPropertyMap& b) { return a.m_pairs == b.m_pairs; }
  // The same pairs as an ordered map holds (both iterate in name order).
  friend bool operator==(const CGadgetPropertyMap& a, const std::map<std::string, std::string>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const value_type& x, const auto& y) { return x.first == y.first && x.second == y.second; });
  }

 private:
  std::vector<value_type>::iterator LowerBound(std::string_view name) {
    return std::lower_bound(m_pairs.begin(), m_pairs.end(), name,
                            [](const value_type& pair, std::string_view key) { return pair.first < key; });
  }

  std::vector<value_type> m_pairs;
};
