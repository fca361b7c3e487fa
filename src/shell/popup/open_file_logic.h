// What the open-file popup and the workspace list show and do, without a
// window: the page files of one kind in the program folder, the full-page
// tree of groups, the choice of a line, the popup's size, and the choice of
// a workspace. File names keep their case: on this system another case names
// another file, so a name is opened exactly as it was listed.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace popup {

inline constexpr const char* kChartClass = "CCorvantiViewChart";
inline constexpr const char* kFullPageClass = "CCorvantiViewFullpage";
inline constexpr const char* kTradeClass = "CCorvantiViewTrade";
inline constexpr const char* kTradeTitle = "London Metal Market Maker Trade";

// Names of the regular files in `folder` ending in "." + `extension` (the
// extension in any case), in byte order. An unreadable folder lists nothing.
std::vector<std::string> ListFilesOfExtension(const std::filesystem::path& folder, std::string_view extension);

// The page files a kind lists: chart pages are followed by the "prn" files.
std::vector<std::string> ListPageFiles(const std::filesystem::path& folder, std::string_view extension);

// Title and group of a full page, read from either of its two forms.
struct PageHeader {
  std::string title;
  std::string groupKey;
  std::string groupCaption;
  bool Complete() const { return !title.empty() && !groupKey.empty() && !groupCaption.empty(); }
};
// `language` 1 is English; others read the interface language's texts.
// Damaged, short or unreadable files give empty texts.
PageHeader ParsePageHeader(std::string_view bytes, int language);
PageHeader ReadPageHeader(const std::filesystem::path& path, int language);

struct PageTreeItem {
  std::string text;      // "<title> (<file name>)"
  std::string fileName;  // opened as listed
};
struct PageGroup {
  std::string key;
  std::string caption;
  std::vector<PageTreeItem> pages;
};
struct PageTree {
  std::vector<PageGroup> groups;
  int expandGroup = -1;  // index of the group to expand, -1 for none
  int filesFound = 0;    // page files in the folder, shown or not
};

// The market whose group is expanded: the filter when given, else the
// "Market Type" setting's market.
std::string ExpandedGroupKey(std::string_view groupFilter, int marketType);

// Builds the full-page tree of the "fpg" files in `folder`. Pages of another
// group than a non-empty `groupFilter` (any case) and pages lacking a title,
// group key or caption are left out. `convert` (may be empty) is applied to
// title and caption.
PageTree BuildPageTree(const std::filesystem::path& folder, std::string_view groupFilter, int language, int marketType,
                       const std::function<std::string(std::string_view)>& convert = {});

// What a click or Enter on a line asks for.
enum class EPopupChoice { kNothing, kOpenFile, kNewPage, kShowTrade };
struct PopupChoice {
  EPopupChoice action = EPopupChoice::kNothing;
  std::string fileName;   // kOpenFile
  std::string className;  // kNewPage / kShowTrade
};
// A line of the list: index 0 is the "New" line when the kind has one.
// `fileName` is the line's item data.
PopupChoice ChooseListLine(int index, bool hasNewLine, const std::string& fileName, const std::string& viewClass);
// An item of the tree (group nodes have no file name and only expand).
PopupChoice ChooseTreeItem(const std::string& text, const std::string& fileName, bool doubleClick);

// The popup's client size from the measured text extent.
struct PopupSize {
  int width = 0;
  int height = 0;
};
PopupSize ComputePopupSize(int measuredWidth, int measuredHeight, bool treeMode);

// ---- the workspace list ----

// Workspace files (".wsp", any case) of the folder in byte order.
std::vector<std::string> ListWorkspaceFiles(const std::filesystem::path& folder);

// What choosing a workspace needs of the main window.
class IWorkspaceHost {
 public:
  virtual ~IWorkspaceHost() = default;
  virtual bool HasActiveFrame() const = 0;
  virtual std::string ActiveWorkspacePath() const = 0;
  // Workspace paths of the other child frames, next in z-order first.
  virtual std::vector<std::string> OtherWorkspacePaths() const = 0;
  virtual void ActivateOther(size_t index) = 0;
  virtual bool AskOkCancel(const std::string& text) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual void ClearActiveSaveOnClose() = 0;
  virtual void CloseActiveFrame() = 0;
  virtual bool LoadWorkspace(const std::string& name) = 0;
};

inline constexpr const char* kBackupQuestion1 = "You try to open a backup file %s.";
inline constexpr const char* kBackupQuestion2 = "WARNING: this operation will lead to file %s replaced by file %s.";
inline constexpr const char* kCloseQuestion = "The current workspace is open.\n Do you want to close it?";
inline constexpr const char* kSaveQuestion = "Save current workspace?";

enum class EWorkspaceOutcome { kNothing, kLoaded, kAlreadyActive, kActivated, kCancelled };
// Switches to the chosen workspace `name` of `folder`: a workspace open in a
// frame (by name or full path) is activated, never loaded twice.
EWorkspaceOutcome ChooseWorkspace(IWorkspaceHost& host, const std::string& name, const std::filesystem::path& folder);

}  // namespace popup
