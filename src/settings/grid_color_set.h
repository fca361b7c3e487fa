// The sixteen grid colour values of a monitor, futures or forex page, in
// the order of their "General" keys (the settings object keeps the same
// values as the defaults of new pages), and the data side of the two
// monitor settings pages: the colour page and the chart-opening option.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

class CAppSettings;

// Colours are 0x00BBGGRR; the last entry is the row interval X of the
// X-row background.
struct GridColorSet {
  static constexpr int kEntries = 16;
  static constexpr int kXRowEntry = 15;
  // The entries in order.
  enum EEntry : int {
    kGridColor = 0,
    kEvenRowColor,
    kHeaderColor,
    kFontColor,
    kHeaderFontColor,
    kUpdateColor,
    kBackUpdateColor,
    kPriceUpColor,
    kPriceDownColor,
    kBidAskUpFontColor,
    kBidAskUpBackColor,
    kBidAskDownFontColor,
    kBidAskDownBackColor,
    kLinesColor,
    kXRowColor,
    kXRow
  };
  std::array<uint32_t, kEntries> values{};

  bool operator==(const GridColorSet&) const = default;
};

// What the colour page's "&Default" button puts back.
GridColorSet DefaultGridColorSet();
// The defaults of new pages, from the settings object (its
// "Open Related Chart(Monitor)" option lies among them and is not one).
GridColorSet GridColorSetFromSettings(const CAppSettings& settings);
void CopyGridColorsToSettings(const GridColorSet& colors, CAppSettings& settings);

// The page a colour set belongs to: it redraws its grid in the new colours.
class CGridStyleTarget {
 public:
  virtual ~CGridStyleTarget() = default;
  virtual void ApplyGridStyle() = 0;
};

// The colour page's data. The list shows the header background first:
// item 0 is entry 2, item 1 entry 0, item 2 entry 1, items 3-14 their own
// entries.
class CMonPageData {
 public:
  static constexpr int kItems = 15;
  static constexpr int kXRowItem = 14;

  static int EntryOfItem(int item);
  // Items whose colour is a text colour: the sample shows text in it.
  static bool IsTextItem(int item);

  // The set of the page view and the view itself (either may be null).
  void SetTarget(GridColorSet* colors, CGridStyleTarget* view) {
    m_pColors = colors;
    m_pView = view;
  }

  // Opening: a working copy of the view's set, item 0 selected.
  void OnInitDialog();
  // A list item chosen (outside 0-14 is ignored). The X edit is for item
  // 14 only.
  void SelectItem(int item);
  // The colour dialog's answer: nothing for Cancel.
  void ChangeColor(std::optional<uint32_t> chosen);
  // Every value to the default column.
  void Default();
  // Writes the working copy and the X value into the view's set and lets
  // the view redraw.
  void OnApply(int32_t xRow);

  int SelectedItem() const { return m_nItem; }
  uint32_t CurrentColor() const { return m_clrCurrent; }
  bool XEditEnabled() const { return m_nItem == kXRowItem; }
  bool IsModified() const { return m_bModified; }
  const GridColorSet& WorkingCopy() const { return m_colors; }
  int32_t XRow() const { return static_cast<int32_t>(m_colors.values[GridColorSet::kXRowEntry]); }

 private:
  GridColorSet m_colors;
  int m_nItem = 0;
  uint32_t m_clrCurrent = 0;
  bool m_bModified = false;
  GridColorSet* m_pColors = nullptr;
  CGridStyleTarget* m_pView = nullptr;
};

// The chart-opening option of the monitor pages' general page: combo item
// 0 "create a new chart", 1 "open the related chart".
int OpenChartItemOfSetting(int32_t option);
