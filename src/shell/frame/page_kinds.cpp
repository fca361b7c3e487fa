/*
 * Maps a page file's leading kind number to a view class name and sorts file names by how they
 * open. The name is tested by ending first, and where that gives `kByKind` the kind word selects
 * the class. Lookups share one constant table and keep no state.
 */
#include "shell/frame/page_kinds.h"

#include <array>
#include <utility>

#include "platform/files.h"
#include "platform/trim.h"

namespace {

constexpr std::array<std::pair<int, const char*>, 10> kKinds = {{
    {kPageKindChart, "CCorvantiViewChart"},
    {kPageKindForex, "CCorvantiViewForex"},
    {kPageKindMonitor, "CCorvantiViewMonitor"},
    {kPageKindTrade, "CCorvantiViewTrade"},
    {kPageKindHeadline, "CCorvantiViewHeadLine"},
    {kPageKindIntraday, "CCorvantiViewIntraDay"},
    {kPageKindOption, "CCorvantiViewOption"},
    {kPageKindText, "CCorvantiViewText"},
    {kPageKindFullpage, "CCorvantiViewFullpage"},
    {kPageKindScrollPage, "CCorvantiViewFullpage"},
}};

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // The size test must come first: the offset is unsigned, and a text shorter than the suffix
  // would wrap it past the end.
  return text.size() >= suffix.size() && EqualNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

const char* GetPageKindClass(int kind) {
  for (const auto& [k, name] : kKinds)
    if (k == kind) return name;
  return nullptr;
}

EPageFileForm GetPageFileForm(std::string_view fileName) {
  if (EndsWithNoCase(fileName, ".prn")) return EPageFileForm::kChartImport;
  if (EndsWithNoCase(fileName, ".pfl")) return EPageFileForm::kPortfolio;
  return EPageFileForm::kByKind;
}

std::string PageFilePathText(const std::filesystem::path& path) { return path.string(); }

std::string PageFileTabName(std::string_view fileName) {
  const size_t cut = fileName.find_last_of("/\\");
  // Both slash styles count, so `a/b\c.cht` gives `c.cht`; a name ending in a slash gives an empty
  // tab name.
  return std::string(cut == std::string_view::npos ? fileName : fileName.substr(cut + 1));
}

bool IsOptionChainPageName(std::string_view fileName) { return EqualNoCase(TrimRight(fileName), "OPTION.PAGE"); }
