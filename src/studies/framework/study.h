// The base of every study: up to twelve output lines of (bar, value)
// points with their styles, horizontal reference lines, displacement and
// multiplier, the rolling input window of incremental updates, the alert
// items and the binding to a pane's chart element and a price series. The
// indicators derive from it and compute the lines; the chart calls it
// through `CChartStudy`.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_dc.h"
#include "chart/chart_study.h"
#include "chart/chart_study_view.h"
#include "studies/framework/study_minder.h"
#include "studies/framework/study_params.h"
#include "studies/framework/study_types.h"
#include "studies/framework/study_values.h"

class CArchive;
class CPriceBar;
class CStudy;
class CStudyParamData;

// The notice window a firing alert shows. The study windows provide the
// window; without them a study keeps the last notice text only.
class CMinderNoticeDlg {
 public:
  virtual ~CMinderNoticeDlg() = default;
  virtual bool IsCreated() const { return m_created; }
  // Made without a parent, centred, "Show on Next" ticked.
  virtual void Create() { m_created = true; }
  virtual bool IsVisible() const { return m_visible; }
  virtual void Show() { m_visible = true; }
  virtual void SetShowOnNext(bool on) { m_showOnNext = on; }
  // Empty text leaves the message as it was.
  virtual void SetMessage(const std::string& text) {
    if (!text.empty()) m_message = text;
  }
  // Whom to tell when "Show on Next" changes, and the word it passes.
  virtual void SetOwner(void* owner, uintptr_t tag) {
    m_owner = owner;
    m_tag = tag;
  }
  const std::string& GetMessage() const { return m_message; }
  bool GetShowOnNext() const { return m_showOnNext; }
  // Told when the user changes "Show on Next" in the window.
  void SetShowOnNextHandler(std::function<void(bool on)> handler) { m_onShowOnNext = std::move(handler); }

 protected:
  // The window's check box: the new state, and the handler told.
  void UserSetShowOnNext(bool on) {
    m_showOnNext = on;
    if (m_onShowOnNext) m_onShowOnNext(on);
  }
  std::function<void(bool on)> m_onShowOnNext;
  bool m_created = false;
  bool m_visible = false;
  bool m_showOnNext = false;
  std::string m_message;
  void* m_owner = nullptr;
  uintptr_t m_tag = 0;
};

// The page that lists a study's lines with their styles (the style page of
// the property sheet): the study gives it the line names.
class CStudyStyleData {
 public:
  virtual ~CStudyStyleData() = default;
  virtual void SetLineName(int line, const std::string& name);
  std::vector<std::string> m_lineNames;
};

// What the window layer provides to the studies: the property sheet, the
// notice window and the alert sound. Null (the default) in tests without
// windows: a sheet is then never shown and reported as cancelled.
class CStudyWindows {
 public:
  virtual ~CStudyWindows() = default;
  // Runs the study's modal property sheet with the parameter page first
  // (none when `params` is null); true when it was closed with OK.
  virtual bool RunStudySheet(CStudy& study, CStudyParamData* params) = 0;
  virtual std::unique_ptr<CMinderNoticeDlg> MakeNoticeDlg() = 0;
  virtual void PlayMinderSound() = 0;
};
CStudyWindows* GetStudyWindows();
void SetStudyWindows(CStudyWindows* windows);

class CStudy : public CChartStudy {
 public:
  CStudy();
  CStudy(CChart* chart, CPriceSeries* series, int16_t seriesIndex);
  ~CStudy() override;

  // ---- the operations every study has (derived classes replace them) ----
  // The study block of the chart file; derived classes write their
  // parameters after it.
  virtual void Serialize(CArchive& ar);
  virtual void DrawLine(CChartDC& dc, int line);
  void DrawLegend(CChartDC& dc, int32_t bar, bool useBar, int32_t& x, int32_t y) override;
  virtual void Reserved(int, int) {}
  bool DrawLastPoints(CChartDC& dc) override;
  void UpdateLastBar() override {}
  void KeepShownNewest() override;
  void ForgetShownNewest() override { m_shownKept = false; }
  void DrawLastSegments(CChartDC& dc) override;
  // Value of a line at a bar; 0.0 when the line does not cover the bar.
  virtual double GetValueAt(int line, int32_t bar) const;
  std::string GetTitle() const override;
  virtual int GetLegendItem(int, std::string&, ChartColor&) const { return 0; }
  virtual void FillDefaultParams(CStudyParamData& /*page*/) {}
  // The modal property sheet; true when it was closed with OK.
  virtual bool Properties();
  virtual void InitStylePage(CStudyStyleData& page);
  void Draw(CChartDC& dc) override;
  // The base Draw, except on a series of ticks or real-time snapshots (period kinds
  // 17 and 18), which carry no high and low: nothing is drawn there.
  void DrawIfPriced(CChartDC& dc);
  // False for a series of ticks or real-time snapshots (and no series).
  bool IsPricedSeries() const;
  uint16_t GetPeriod(int /*index*/) const override { return 9; }
  virtual uint16_t GetPeriod2(int /*index*/) const { return 9; }
  virtual int32_t GetIntParam(int /*index*/) const { return 3; }
  virtual double GetDoubleParam(int /*index*/) const { return 0.0; }
  virtual int16_t GetShortParam1() const { return 0; }
  virtual int16_t GetShortParam2() const { return 0; }
  virtual int16_t GetShortParam3() const { return 0; }
  int GetFlagParam() const override { return 0; }
  // A live bar of the study's series, called before the series appends it
  // (the series' newest bar is still the one before); `position` is its bar
  // index.
  void AddBar(const CPriceBar& /*bar*/, int32_t /*position*/) override {}
  void DrawSelectionHandles(CChartDC& dc, int flag) override;
  bool HitTest(CChartPoint point, int32_t bar) override;
  // 15 and the study in `out` when the point touches a line, else 0.
  int HitTest(CChartPoint point, int32_t bar, CStudy*& out);
  // Whether the point touches line `line` near bar `bar`, the line standing
  // `displacement` bars to the right of its bars.
  bool HitTestLine(CChartPoint point, int32_t bar, int line, int32_t displacement) const;
  void CalcMinMax() override;
  int GetNameId() const override { return 10607; }
  virtual bool DrawLastPoint(CChartDC& dc, int line);
  void SetStudyData() override {}
  virtual int GetFirstVisibleIndex(int line) const;
  virtual int GetLastVisibleIndex(int line) const;
  // The type's entry of the settings' default styles into the lines
  // (colour, width, line type), and back; types with their own entries
  // replace them.
  virtual void LoadDefaultStyles();
  virtual void SaveDefaultStyles();
  // The parameter page of the property sheet: null for a study without
  // parameters. Derived classes that have one return its values object.
  virtual std::unique_ptr<CStudyParamData> CreateParamData() { return nullptr; }
  // The volume-average studies' down colour and average period, which their
  // colour page edits in place; false for every other study.
  virtual bool GetVolumeAverageFields(int32_t*& /*downColor*/, uint16_t*& /*period*/) { return false; }

  // ---- accessors ----
  uint16_t GetInstanceId() const { return m_instanceId; }
  int32_t GetCommandId() const { return m_commandId; }
  void SetCommandId(int32_t id) { m_commandId = id; }
  // Sets the displacement and the multiplier 1 + percent / 100.
  void SetDisplacement(int32_t bars, double percent);
  double GetMultiplier() const { return m_multiplier; }
  // A one-pixel solid line zoomed out draws what each pixel column shows of
  // its points (on by default); off, it goes through every point, the
  // picture the reduced one must match.
  void SetColumnMerge(bool on) { m_columnMerge = on; }
  int32_t GetPriceField() const { return m_priceField; }
  // Close whatever is asked on a series of kind 17 or 18.
  void SetPriceField(int32_t field);
  int GetLineCount() const { return m_lineCount; }
  const CStudyValueArray& GetValues(int line) const { return m_values[static_cast<size_t>(line)]; }
  CStudyValueArray& Values(int line) { return m_values[static_cast<size_t>(line)]; }
  const std::vector<double>& GetWindow() const { return m_window; }
  int32_t GetFileMarker() const { return m_fileMarker; }
  bool GetPopupNotice() const { return m_popupNotice != 0; }
  void SetPopupNotice(bool on) { m_popupNotice = on ? 1 : 0; }
  bool GetSoundAlarm() const { return m_soundAlarm != 0; }
  void SetSoundAlarm(bool on) { m_soundAlarm = on ? 1 : 0; }
  const CStudyMinderList& GetMinderItems() const { return m_minderItems; }
  CStudyMinderList& MinderItems() { return m_minderItems; }
  CMinderNoticeDlg* GetNoticeDlg() const { return m_pNoticeDlg.get(); }
  // The chart view of the study's element, or null.
  IChartStudyView* GetView() const;

  // ---- line styles (line n from 0) ----
  // The colour through the palette; an index outside 0-27 is rewritten
  // to 23 first.
  ChartColor GetLineColor(int n);
  int32_t GetLineColorIndex(int n) const;
  int16_t GetLineWidth(int n) const;
  int32_t GetLineType(int n) const;
  void SetLineColorIndex(int n, int32_t index);
  void SetLineWidth(int n, int16_t width);
  // Lines 0-4 only; others are ignored.
  void GetLineStyle(CStudyLineStyle& style, int n) const;
  void SetLineStyle(const CStudyLineStyle& style, int n);
  void SetLineStyles(const CStudyLineStyle styles[5]);
  const CStudyLineStyle& GetStyle(int n) const { return m_lineStyles[static_cast<size_t>(n)]; }
  CStudyLineStyle& Style(int n) { return m_lineStyles[static_cast<size_t>(n)]; }
  // The style record line n draws with (Guppy lines share two).
  int GetStyleIndexOfLine(int line) const { return StudyStyleIndexOfLine(m_type, line); }
  const std::vector<CHorizonLine>& GetHorizonLines() const { return m_horizonLines; }
  std::vector<CHorizonLine>& HorizonLines() { return m_horizonLines; }
  void SetHorizonLines(const std::vector<CHorizonLine>& lines) { m_horizonLines = lines; }
  static void SetSingleHorizonLine(std::vector<CHorizonLine>& lines, double value);
  // SaveDefaultStyles, then the settings save their "Study" section.
  void SaveStyleSettings();

  // ---- computation support ----
  // Empties the window and every line: the first step of SetStudyData.
  void ClearValues();
  // Position of a bar in a line, or near it (-1 for an empty line).
  int FindBarIndex(int line, int32_t bar) const;
  bool FindBarIndexExact(int line, int32_t bar, int& position) const;
  // With as many decimals as the value has.
  static std::string FormatValue(double value);

  // ---- alerts ----
  // Checks every alert item against the two newest completed values;
  // called by the derived studies at the end of AddBar.
  void CheckMinder();
  // Deletes the study's items and takes over those of `list`.
  void SetMinderList(CStudyMinderList&& list);
  void SetNoticeTarget(void* owner, uintptr_t tag);
  void ShowMinderNotice(const std::string& text);
  void PlayMinderSound();

  // ---- line names ----
  void BuildLineNames();
  std::string GetLineName(int n) const;
  const std::vector<std::string>& GetLineNames() const { return m_lineNames; }

  // ---- drawing pieces ----
  void DrawHorizonLines(CChartDC& dc);
  void DrawLastSegment(CChartDC& dc, int line);

 protected:
  // The side index of the study's values: 1 on the right scale, else 0.
  int ValueSide() const { return m_scaleSide == 11 ? 1 : 0; }
  // Widens the chart element's scale by a value range: both sides when the
  // study shares the scale with its pane, else the study's own side.
  void HandOverRange(double minValue, double maxValue);

  std::array<CStudyValueArray, kStudyMaxLines> m_values;
  // The newest two points of each line as the picture shows them, and
  // how many points the line had (while kept).
  struct ShownTail {
    size_t count = 0;
    CStudyValue before, newest;
  };
  std::array<ShownTail, kStudyMaxLines> m_shownTails{};
  bool m_shownKept = false;
  std::vector<CHorizonLine> m_horizonLines;
  StudyLineStyles m_lineStyles{};
  std::vector<double> m_window;
  int16_t m_fileMarker = 766;
  double m_multiplier = 1.0;
  bool m_columnMerge = true;
  StudyPeriods m_periods{};
  std::unique_ptr<CMinderNoticeDlg> m_pNoticeDlg;
  int32_t m_popupNotice = 0;
  int32_t m_soundAlarm = 0;
  std::vector<std::string> m_lineNames;
  CStudyMinderList m_minderItems;
  uint16_t m_instanceId = 0;
  int32_t m_priceField = -1;
  uint16_t m_lineCount = 0;
  int32_t m_commandId = 0;
};

// Copies a study into another of the same type (between charts): the
// block `from` writes, with its parameters, is read by `to`, so no type
// loses a parameter. `to` keeps its chart element and series. False for
// another type or a block `to` cannot read.
bool CopyStudy(const CStudy& from, CStudy& to);

// The pen of a study line type (0-4 pen styles; 5 hidden draws nothing).
EChartPenStyle PenStyleOfLineType(int lineType);

// Draws the 6 x 6 selection mark of a chart object centred at (x, y).
void DrawSelectHandle(CChartDC& dc, int32_t x, int32_t y);
