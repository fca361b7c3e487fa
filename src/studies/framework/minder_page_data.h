// The windowless side of the study alert page ("Minder"): the page's own
// working copy of the alert items, the line names it offers, the Add,
// Update and Delete rules, the row texts of its item list, and Apply, which
// makes the items the default of the study's alert slot and hands copies
// to the target list. The page widget (ui/minder_page.h) only shows it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "studies/framework/study_minder.h"

class CAppSettings;
class CStudy;

// String ids of the page's texts.
enum : int {
  IDS_MINDER_CROSSED_DOWN = 7314,  // "%s crossed %s downwards"
  IDS_MINDER_CROSSED_UP = 7315,    // "%s crossed %s upwards"
  IDS_MINDER_UP_CROSS = 7316,      // "Up Cross"
  IDS_MINDER_DOWN_CROSS = 7317,    // "Down Cross"
  IDS_MINDER_CURRENT_PRICE = 10489,
};
// Registers the texts above unless the resources already gave them.
void RegisterMinderPageStrings();

class CStudyMinderPageData {
 public:
  // What the page's fields hold when Add or Update is pressed, or what they
  // show for a selected item.
  struct Fields {
    int line = -1;       // index in the line list (the names without "Current Price")
    int condition = -1;  // 0 "Up Cross", 1 "Down Cross"
    std::string value;   // a number typed, or a line name
    double bandFrom = 0.0;
    double bandTo = 0.0;
  };
  enum class EditResult { kIgnored, kDone, kInvalidValue };

  // A study's own sheet passes (study, its slot, its list, false); the
  // insert-study sheet passes (null, the slot, its own list, true). A slot
  // outside the settings' table is never read or written.
  CStudyMinderPageData(CStudy* study, int slot, CStudyMinderList* target, bool defaultsMode);

  // Copies `names` and appends "Current Price".
  void SetLineNames(const std::vector<std::string>& names);
  // Every name, "Current Price" last (the value box offers these).
  const std::vector<std::string>& GetLineNames() const { return m_lineNames; }
  // The names without "Current Price" (the line list offers these).
  std::vector<std::string> GetLineListNames() const;
  // The two condition texts.
  static std::vector<std::string> GetConditionNames();

  // The working items and the check boxes: from the slot's default text in
  // defaults mode (boxes clear), else copies of the study's items and its
  // two flags.
  void Load(const CAppSettings& settings);

  // Appends an item built from `fields`.
  EditResult Add(const Fields& fields);
  // Sets item `index` in place.
  EditResult Update(int index, const Fields& fields);
  bool Delete(int index);
  // What the fields show when item `index` is selected.
  bool GetItemFields(int index, Fields& fields) const;
  // The item list's row for item `index`.
  std::string GetRowText(int index) const;

  // The working items become the slot's default text (the "Chart" section
  // is saved) and copies of them replace the target list's items; a study
  // takes the two flags. False when the settings could not be saved (the
  // lists are set all the same).
  bool Apply(CAppSettings& settings);
  // The working items are dropped.
  void Cancel();

  const CStudyMinderList& GetItems() const { return m_items; }
  int GetSlot() const { return m_slot; }
  bool IsDefaultsMode() const { return m_defaultsMode; }
  // The page's value format: as many decimals as the value has.
  static std::string FormatValue(double value);
  // Whether `text` (blanks around it removed) is a number the page takes:
  // only digits, "." and "-", making one plain decimal number.
  static bool ReadValueText(std::string_view text, double& value);

  int m_popupNotice = 0;
  int m_soundAlarm = 0;

 private:
  EditResult MakeItem(const Fields& fields, CStudyMinderItem& item) const;
  // The name of line `index`, "" for an index no name has.
  std::string NameOf(int index) const;

  CStudy* m_pStudy = nullptr;
  int m_slot = -1;
  CStudyMinderList* m_pTarget = nullptr;
  bool m_defaultsMode = false;
  std::vector<std::string> m_lineNames;
  CStudyMinderList m_items;
};
