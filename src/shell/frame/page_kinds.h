// Page files: the kind number a page file begins with, the view class that
// reads such a file, and how a page file's name becomes a path. Page files
// can come from the server or other users, so they are read whole and
// bounded before any view sees them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The kinds a page file begins with (a 16-bit word).
enum : int {
  kPageKindChart = 1656,
  kPageKindForex = 1657,
  kPageKindMonitor = 1664,
  kPageKindTrade = 1669,
  kPageKindHeadline = 1670,
  kPageKindIntraday = 1671,
  kPageKindOption = 1672,
  kPageKindText = 1673,
  kPageKindFullpage = 12038,
  kPageKindScrollPage = 12040,
};

// The largest page file the frame reads (bounded: a page file may be hostile).
inline constexpr size_t kMaxPageFileBytes = 16u * 1024u * 1024u;

// The view class of a page kind; null for any other kind.
const char* GetPageKindClass(int kind);

// How a page file is opened, decided by its name.
enum class EPageFileForm {
  kChartImport,  // ".prn": chart data to import into a chart viewer
  kPortfolio,    // ".pfl": a portfolio read by its view
  kByKind,       // anything else: the kind word says which view reads it
};
EPageFileForm GetPageFileForm(std::string_view fileName);

// The file path a view opened from the file keeps: the resolved path.
std::string PageFilePathText(const std::filesystem::path& path);

// The tab name for a page opened from a file: the file's own name without
// its folders.
std::string PageFileTabName(std::string_view fileName);

// The option chain's pseudo page: a name that upper-cased and trimmed on the
// right is "OPTION.PAGE" never opens a file.
bool IsOptionChainPageName(std::string_view fileName);
