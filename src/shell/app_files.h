// The files the application looks at when it starts and when it ends, and
// the rule that turns the "Workspace" setting into the name to load. Every
// operation works on an explicit folder (the program folder), never on the
// current directory.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The workspace loaded when the setting names none.
inline constexpr const char* kDefaultWorkspace = "corvanti.wsp";

struct WorkspaceChoice {
  std::string name;             // the file to load: a bare name in the program folder
  bool replaceSetting = false;  // the "Workspace" setting must become `name`
  std::string problem;          // why the setting was not taken as it stands ("" when it was)
};

// "futures.wsp" in any case is an old default and is replaced by
// "corvanti.wsp"; trailing white space is dropped and an empty name loads
// "corvanti.wsp". A name that is not a bare file name (separators, "..",
// absolute paths, control bytes) would load a file outside the program
// folder: it loads "corvanti.wsp" instead and says why.
WorkspaceChoice ChooseWorkspace(const std::string& setting);

// The chart template "default.tpl" begins with this 32-bit value (bytes
// EF CD AB 97).
inline constexpr uint32_t kChartTemplateMagic = 0x97abcdef;

enum class ETemplateCheck { kMissing, kKept, kMovedAside, kUnreadable };
struct TemplateCheckResult {
  ETemplateCheck outcome = ETemplateCheck::kMissing;
  std::filesystem::path movedTo;  // for kMovedAside
  std::string message;            // for the log ("" when there is nothing to say)
};
// Looks at "default.tpl" in `folder`. A template whose first value is not
// kChartTemplateMagic (or that is shorter than four bytes) is renamed aside,
// never deleted: it is the user's file.
TemplateCheckResult CheckChartTemplate(const std::filesystem::path& folder);

// Deletes the regular files "*.ar" (any case) of `folder`; returns how many.
int RemoveArchiveLeftovers(const std::filesystem::path& folder);

// The date number (YYYYMMDD, local time) before which large-trade files are
// old: 30 days (2592000 seconds) before `now`.
int32_t LargeTradeCutOff(std::time_t now);
// The date number of a large-trade file name "YYYYMMDD.flt" (eight digits,
// a plausible month and day, the suffix in any case); nullopt for any other
// name, which is never deleted.
std::optional<int32_t> LargeTradeFileDate(const std::string& fileName);
// Deletes the large-trade files of `folder` dated before the cut-off of
// `now`; returns the names deleted.
std::vector<std::string> DeleteOldLargeTradeFiles(const std::filesystem::path& folder, std::time_t now);

// 2 when the locale's character set is GB (GB2312, GBK, GB18030), 1 when it
// is Big5, else 0 (a UTF-8 desktop).
int CodePageKindFromCodeset(const std::string& codeset);
