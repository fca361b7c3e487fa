#include "shell/view/page_file.h"

#include <array>
#include <system_error>

#include "platform/files.h"

namespace {

constexpr std::array<CPageFileKind, 8> kKinds{{
    {"CCorvantiViewChart", 1, "cht", true, true},
    {"CCorvantiViewForex", 2, "frx", true, true},
    {"CCorvantiViewFullpage", 3, "fpg", true, true},
    {"CCorvantiViewMonitor", 4, "mon", true, true},
    {"CCorvantiViewIntraDay", 5, "ind", true, true},
    {"CCorvantiViewOption", 6, "opt", true, true},
    {"CCorvantiViewPortfolio", 7, "pfl", true, true},
    {"CCorvantiViewText", 8, "txt", true, false},
}};

}  // namespace

const CPageFileKind* FindPageFileKind(std::string_view className) {
  for (const auto& kind : kKinds)
    if (className == kind.className) return &kind;
  return nullptr;
}

bool PageFileHasKindWord(std::string_view className) { return className != "CCorvantiViewPortfolio"; }

std::string BuildPageFile(int16_t pageKind, std::string_view className, std::string_view viewArchive) {
  std::string out;
  out.reserve(viewArchive.size() + 2);
  if (PageFileHasKindWord(className)) {
    const auto word = static_cast<uint16_t>(pageKind);
    out.push_back(static_cast<char>(word & 0xFF));
    out.push_back(static_cast<char>(word >> 8));
  }
  out.append(viewArchive);
  return out;
}

std::string FilterExtension(std::string_view filter, int index) {
  if (index < 1) return {};
  size_t pos = std::string_view::npos;
  size_t from = 0;
  for (int n = 0; n < index; ++n) {
    pos = filter.find(')', from);
    if (pos == std::string_view::npos) return {};
    from = pos + 1;
  }
  if (pos < 4) return {};
  return std::string(filter.substr(pos - 4, 4));
}

std::string PageFileTitle(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool RenamesTabOnSave(std::string_view extension) {
  std::string ext;
  for (char c : extension) {
    if (c == '.') continue;
    ext.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return ext != "cht";
}

std::optional<std::filesystem::path> ResolvePagePath(const std::filesystem::path& programFolder, std::string_view path,
                                                     EPageName source) {
  if (path.empty()) return std::nullopt;
  for (char c : path)
    if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;
  const std::filesystem::path given{std::string(path)};
  if (given.is_absolute()) {
    if (source == EPageName::kChosen) return given.lexically_normal();
    return ResolveBareName(programFolder, given.filename().string());
  }
  return ResolveBareName(programFolder, path);
}

bool WritePageFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  return AtomicWriteFile(path, bytes, error);
}

std::vector<std::string> DeleteFiles(const std::vector<std::string>& paths) {
  std::vector<std::string> failed;
  for (const auto& path : paths) {
    std::error_code ec;
    if (!std::filesystem::remove(std::filesystem::path(path), ec) || ec) failed.push_back(path);
  }
  return failed;
}
