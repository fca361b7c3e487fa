// The tool clipboard as a map of formats to bytes, for the menu and paste
// tests.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "chart/chart_context_menu.h"

namespace charttest {

class MapClipboard : public CChartToolClipboard {
 public:
  std::map<std::string, std::string> data;
  bool HasFormat(const std::string& format) const override { return data.count(format) != 0; }
  void Put(const std::string& format, const std::string& bytes) override {
    data.clear();
    if (!format.empty()) data[format] = bytes;
  }
  std::optional<std::string> Get(const std::string& format, size_t limit) const override {
    auto it = data.find(format);
    if (it == data.end()) return std::nullopt;
    return it->second.substr(0, limit + 1);
  }
};

}  // namespace charttest
