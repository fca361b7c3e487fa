/*
 * Rules for the files of one folder at start and end: which workspace to load, whether the chart
 * template is usable, and which leftovers and old trade files to delete. Both clean-ups first
 * collect the matching paths and delete them afterwards, so the directory does not change under
 * its iterator. Their file system calls report through an error_code: a missing folder or a
 * refused delete gives a smaller result. Trade file dates are compared as YYYYMMDD integers, which
 * sort in the order of the dates.
 */
#include "shell/app_files.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "platform/files.h"
#include "platform/trim.h"

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Only the name is lowered, so `suffix` must be given in lower case. A name that is nothing but
// the suffix, such as ".ar", does not match.
bool EndsWithNoCase(const std::string& name, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return name.size() > n && Lower(name.substr(name.size() - n)) == suffix;
}

}  // namespace

WorkspaceChoice ChooseWorkspace(const std::string& setting) {
  WorkspaceChoice choice;
  if (Lower(setting) == "futures.wsp") {
    choice.name = kDefaultWorkspace;
    choice.replaceSetting = true;
    return choice;
  }
  choice.name = std::string(TrimRight(setting));
  // A blank setting loads the default but leaves replaceSetting false and `problem` empty, unlike
  // the old default above.
  if (choice.name.empty()) {
    choice.name = kDefaultWorkspace;
    return choice;
  }
  // The "/" is only a base for the test; the resolved path is not used.
  if (!ResolveBareName("/", choice.name)) {
    // Built before `name` is replaced, because the text quotes the rejected name.
    choice.problem = "Workspace \"" + choice.name + "\" is not a file name of the program folder; loading " +
                     kDefaultWorkspace + " instead.";
    choice.name = kDefaultWorkspace;
  }
  return choice;
}

TemplateCheckResult CheckChartTemplate(const fs::path& folder) {
  TemplateCheckResult result;
  const fs::path path = folder / "default.tpl";
  std::error_code ec;
  // A folder of this name or a failed query also ends here, as kMissing without a message.
  if (!fs::is_regular_file(path, ec)) return result;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.outcome = ETemplateCheck::kUnreadable;
    result.message = "Chart template " + path.string() + " cannot be read; left as it is.";
    return result;
  }
  unsigned char b[4] = {};
  in.read(reinterpret_cast<char*>(b), 4);
  const bool full = in.gcount() == 4;
  // Put together low byte first, so the comparison does not depend on the machine's byte order.
  // After a short read the remaining bytes are zero, and `full` keeps them from counting.
  const uint32_t value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
  in.close();
  if (full && value == kChartTemplateMagic) {
    result.outcome = ETemplateCheck::kKept;
    return result;
  }
  if (auto aside = MoveAside(path)) {
    result.outcome = ETemplateCheck::kMovedAside;
    result.movedTo = *aside;
    result.message = "Chart template " + path.string() + " is not a chart template; renamed to " + aside->string();
  } else {
    result.outcome = ETemplateCheck::kUnreadable;
    result.message = "Chart template " + path.string() + " is not a chart template and could not be renamed.";
  }
  return result;
}

int RemoveArchiveLeftovers(const fs::path& folder) {
  int removed = 0;
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    if (EndsWithNoCase(it->path().filename().string(), ".ar")) found.push_back(it->path());
  }
  for (const fs::path& p : found) {
    std::error_code rmEc;
    if (fs::remove(p, rmEc)) ++removed;
  }
  return removed;
}

int32_t LargeTradeCutOff(std::time_t now) {
  const std::time_t then = now - 2592000;
  std::tm local{};
  localtime_r(&then, &local);
  // tm_year counts from 1900 and tm_mon from 0: 124, 2 and 5 give 20240305.
  return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

std::optional<int32_t> LargeTradeFileDate(const std::string& fileName) {
  if (fileName.size() != 12 || !EndsWithNoCase(fileName, ".flt")) return std::nullopt;
  int32_t value = 0;
  for (size_t i = 0; i < 8; ++i) {
    const char c = fileName[i];
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  // 20240305 / 100 is 202403, whose last two digits are month 3. The day is not held against the
  // length of the month: 20240231 is accepted and still sorts properly.
  const int month = value / 100 % 100;
  const int day = value % 100;
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return value;
}

std::vector<std::string> DeleteOldLargeTradeFiles(const fs::path& folder, std::time_t now) {
  const int32_t cutOff = LargeTradeCutOff(now);
  std::vector<fs::path> old;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    const auto date = LargeTradeFileDate(it->path().filename().string());
    // A file dated on the cut-off day itself is kept.
    if (date && *date < cutOff) old.push_back(it->path());
  }
  std::vector<std::string> deleted;
  for (const fs::path& p : old) {
    std::error_code rmEc;
    if (fs::remove(p, rmEc)) deleted.push_back(p.filename().string());
  }
  // Directory order is unspecified; sorted by name, the files come out by date.
  std::sort(deleted.begin(), deleted.end());
  return deleted;
}

int CodePageKindFromCodeset(const std::string& codeset) {
  std::string c = Lower(codeset);
  // Without dashes "EUC-CN" and "euccn" compare equal, as do "Big5-HKSCS" and "big5hkscs".
  c.erase(std::remove(c.begin(), c.end(), '-'), c.end());
  if (c == "gb2312" || c == "gbk" || c == "gb18030" || c == "euccn") return 2;
  if (c == "big5" || c == "big5hkscs") return 1;
  return 0;
}
