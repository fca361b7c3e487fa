// The chart view's context menus as data: the six menus a right click
// chooses from, each loaded from one table in the interface language and
// then adapted to what lies under the point and to the user's rights. The
// window turns the result into a menu widget; nothing here knows Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CTechnique;
class IChartStudyTarget;

// The menus, by resource number (22004 is the one-item scale menu).
enum EChartMenuId : int {
  kChartMenuNone = 0,
  kChartMenuObject = 541,
  kChartMenuLineTool = 493,
  kChartMenuFibonacci = 500,
  kChartMenuCVLine = 591,
  kChartMenuSplit = 587,
  kChartMenuChart = 10698,
  kChartMenuRescale = 22004,
};

// One entry: a command, a separator or a pop-up with its own entries.
struct CChartMenuEntry {
  enum EKind : uint8_t { kCommand, kSeparator, kPopup };
  EKind kind = kCommand;
  int command = 0;
  std::string text;  // bytes in the interface language's code page
  bool enabled = true;
  bool checked = false;
  std::vector<CChartMenuEntry> items;

  static CChartMenuEntry Command(int command, std::string text);
  static CChartMenuEntry Separator();
  static CChartMenuEntry Popup(std::string text, std::vector<CChartMenuEntry> items = {});
};

struct CChartMenu {
  int id = kChartMenuNone;
  std::vector<CChartMenuEntry> items;

  bool Empty() const { return items.empty(); }
  // The entry of a command anywhere in the menu, or null.
  CChartMenuEntry* Find(int command);
  const CChartMenuEntry* Find(int command) const;
  // Takes the command's entry out; false when it is not there.
  bool Remove(int command);
  // The first pop-up with this text (mnemonics ignored), at any depth.
  CChartMenuEntry* FindPopup(const std::string& text);
  // Every command in menu order, pop-ups opened.
  std::vector<int> Commands() const;
};

// The menu `id` in `language` (1 English, 2 Traditional, 3 Simplified
// Chinese); an empty menu for an unknown id. The Chinese chart menu keeps
// its zoom and record items in the menu itself instead of in pop-ups.
CChartMenu LoadChartMenu(int id, int language);
// A string of the menus (the ids below, the tool names 12200-12217) in
// `language`; "" for an unknown id.
std::string ChartMenuString(int id, int language);
enum EChartMenuString : int {
  kIdsPropertySuffix = 16597,  // " &Property..."
  kIdsMenuDelete = 16598,
  kIdsMenuPlacement = 16637,
  kIdsModifyFormula = 16638,
  kIdsPaste = 12220,
  kIdsDeleteInnerWindow = 10959,
  kIdsCustomStudy = 12350,
  kIdsStudyEditor = 12353,
  kIdsCVLineNames = 12199,     // + kind 1-4
  kIdsFibonacciNames = 12203,  // + kind 1-6
  kIdsLineToolNames = 12209,   // + kind 1-8
};

// The user formulas as the chart menu and the study commands use them. The
// formula library implements it; tests use a fake.
class CChartFormulaLibrary {
 public:
  virtual ~CChartFormulaLibrary() = default;
  // The user formulas' names in library order ("" for one without a name).
  virtual std::vector<std::string> GetNames() const = 0;
  virtual CTechnique* FindTechnique(const std::string& name) const = 0;
  // The formula that replaced `technique` in the last edit, or null.
  virtual CTechnique* GetReplacement(const CTechnique* technique) const = 0;
  virtual bool IsDeleted(const CTechnique* technique) const = 0;
  // Forgets the replacements and deletions of the last edit.
  virtual void ClearEditRecords() = 0;
  // The formula editor dialog, modal, opened on a formula ("" for none);
  // false when this program has no editor.
  virtual bool HasEditor() const = 0;
  virtual void RunEditor(const std::string& name) = 0;
  // Inserting the study of the formula at `index` of GetNames on `view`;
  // false when this program cannot make user-formula studies.
  virtual bool CanInsertStudy() const = 0;
  virtual void InsertStudy(IChartStudyTarget& view, int index) = 0;
};

// The clipboard as the tool copy and paste use it: one record under a
// named format. The window layer implements it over the desktop clipboard.
class CChartToolClipboard {
 public:
  virtual ~CChartToolClipboard() = default;
  virtual bool HasFormat(const std::string& format) const = 0;
  // Replaces the clipboard's content by `bytes` under `format`; an empty
  // format empties the clipboard.
  virtual void Put(const std::string& format, const std::string& bytes) = 0;
  // The data under the format, or nothing. At most `limit` + 1 bytes are
  // returned, so a caller sees that there was more.
  virtual std::optional<std::string> Get(const std::string& format, size_t limit) const = 0;
};

// The clipboard formats of the tool families, in the order a paste tries
// them, with their families.
struct CChartToolFormat {
  const char* name;
  int family;
  // The kinds a record of the format may carry; a paste tries them in turn
  // until one reads.
  std::vector<int> kinds;
};
const std::vector<CChartToolFormat>& ChartToolFormats();
// A pasted record is read from at most this many bytes.
constexpr size_t kChartClipboardLimit = 4096;

// MIME type of a clipboard format ("GannLine": application/x-corvanti-gannline).
std::string ChartToolMimeType(const std::string& format);

// Access-flag positions the chart menu reads ('1' grants; a text too short
// for a position grants nothing).
enum EChartAccessFlag : size_t { kAccessExport = 3, kAccessServerRecords = 4, kAccessFormulas = 6, kAccessFloat = 7 };
bool HasAccessFlag(const std::string& flags, size_t position);

// The command ids of the menus.
enum EChartMenuCommand : int {
  kMenuCmdEditCopy = 8063,
  kMenuCmdEditPaste = 8064,
  kMenuCmdDeleteSelectedObject = 11000,
  kMenuCmdStudyEditor = 11104,
  kMenuCmdCustomStudyBase = 11298,  // + position in the pop-up (from 2)
  kMenuCmdCustomStudyFirst = 11300,
  kMenuCmdCustomStudyLast = 11500,
  kMenuCmdExportChartData = 11003,
  kMenuCmdCopyToFloatWindow = 11166,
  kMenuCmdDeleteInnerWindow = 10959,
  kMenuCmdObjectProperties = 33447,
  kMenuCmdStudyPlacement = 33500,
  kMenuCmdModifyStudyFormula = 33501,
  kMenuCmdToolColor = 33365,
  kMenuCmdExtendRight = 33425,
  kMenuCmdAdjustCoordinate = 33485,
  kMenuCmdFiboParameter = 15200,
  kMenuCmdLineProperty = 33504,
  kMenuCmdRescaleYAxis = 22004,
  kMenuCmdVolumeInterval = 10880,
};
