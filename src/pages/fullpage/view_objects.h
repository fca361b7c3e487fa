// The interactive objects of an object page: the view object that embeds
// a live chart or headline list, the button that shows and hides named
// objects, and the list of broker names or linked codes fed by quote items.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/layout_object.h"

class CGadgetViewObj : public CGadgetObj {
 public:
  static constexpr int kTypeChart = 0;
  static constexpr int kTypeHeadline = 1;
  static constexpr size_t kChartBlockBytes = 168;
  static constexpr const char* kChartClass = "CCorvantiViewChart";
  static constexpr const char* kHeadlineClass = "CCorvantiViewHeadLine";

  CGadgetViewObj() = default;
  explicit CGadgetViewObj(const CGadgetRect& rect, int type = kTypeChart);
  ~CGadgetViewObj() override;
  const char* GetArchiveClassName() const override { return "CGadgetViewObj"; }
  void Serialize(CArchive& ar) override;
  void SetDefaults() override;
  int GetKind() const override { return kGadgetKindView; }
  std::unique_ptr<CGadgetObj> Clone() const override;
  void Draw(CGadgetDC& dc) override;
  virtual void CopyOwnAttributesTo(CGadgetObj& other) const;

  // The chart block as a new chart view object starts with.
  static std::array<uint8_t, kChartBlockBytes> DefaultChartBlock();
  // The hosted view is made (once) and shown or hidden.
  void ShowHostedView(bool show);
  void HideHostedView();
  void DestroyHostedView();
  void ApplyHostedLanguage(int language);
  void SetViewType(int type);
  // The registered class the view type names.
  const char* ViewClassName() const { return m_viewType == kTypeHeadline ? kHeadlineClass : kChartClass; }
  CHostedView* GetHostedView() const { return m_hosted.get(); }
  // Shown in run mode: a hosted view exists and is visible.
  bool IsShowingView() const { return m_hosted && m_hosted->IsVisible(); }
  // The page was loaded: the hosted view is made and stays hidden.
  void CreateAfterLoad();

  std::string m_defaultSymbol;
  std::string m_controlSymbol;
  std::string m_switchButton = "button";
  int32_t m_viewType = kTypeChart;
  int32_t m_clearFlag = 1;
  std::array<uint8_t, kChartBlockBytes> m_chartBlock{};

 private:
  std::unique_ptr<CHostedView> m_hosted;
};

class CGadgetButtonObj : public CGadgetObj {
 public:
  static constexpr int kTypeSwitch = 0;
  static constexpr int kTypePush = 1;

  CGadgetButtonObj() = default;
  explicit CGadgetButtonObj(const CGadgetRect& rect);
  const char* GetArchiveClassName() const override { return "CGadgetButtonObj"; }
  void Serialize(CArchive& ar) override;
  void SetDefaults() override;
  int GetKind() const override { return kGadgetKindButton; }
  // A button cannot be copied.
  std::unique_ptr<CGadgetObj> Clone() const override { return nullptr; }
  void Draw(CGadgetDC& dc) override;
  void OnLButtonDown(unsigned flags, int32_t x, int32_t y) override;
  void OnLButtonUp(unsigned flags, int32_t x, int32_t y) override;
  virtual void CopyOwnAttributesTo(CGadgetObj&) const {}

  // The end of a click: the state flips, the page acts on it and the named
  // objects are shown or hidden. False when the button was not pressed.
  bool FinishClick();
  // Shows and hides the objects of both lists by the state; returns it.
  int ApplyState();
  // The caption shown now.
  std::string ShownCaption() const;
  // "Up/Down" in the caption splits into the up caption and the caption.
  void SplitCaption();
  bool IsSunken() const;

  std::vector<std::string> m_downList;
  std::vector<std::string> m_upList;
  std::string m_caption;
  std::string m_upCaption;
  int32_t m_type = kTypePush;
  int32_t m_state = 0;
  int32_t m_pressed = 0;
};

class CGadgetListObj : public CGadgetObj {
 public:
  static constexpr int kModeLinks = 0;
  static constexpr int kModeBroker = 1;
  static constexpr int32_t kBarWidth = 16;
  // Most rows a list holds (a value cannot grow it further).
  static constexpr size_t kMaxRows = 1000;

  CGadgetListObj() = default;
  explicit CGadgetListObj(const CGadgetRect& rect);
  const char* GetArchiveClassName() const override { return "CGadgetListObj"; }
  void Serialize(CArchive& ar) override;
  int GetKind() const override { return kGadgetKindList; }
  void SetRect(const CGadgetRect& rect) override;
  std::unique_ptr<CGadgetObj> Clone() const override;
  void Draw(CGadgetDC& dc) override;
  void OnLButtonDown(unsigned flags, int32_t x, int32_t y) override;
  void OnLButtonUp(unsigned flags, int32_t x, int32_t y) override;
  virtual void CopyOwnAttributesTo(CGadgetObj& other) const;

  // Left button held (mouse flags).
  static constexpr unsigned kLeftButton = 0x0001;
  void OnMouseMove(unsigned flags, int32_t x, int32_t y);
  void OnLButtonDblClk(unsigned flags, int32_t x, int32_t y);
  // True when a thumb drag ended.
  bool EndDrag();
  void SetRowText(size_t index, const std::string& text);
  void ClearRows();
  // After the property sheet or a load: empty rows, four per item in the
  // broker mode.
  void ResetRows();
  // Enters the code into the page's auto-page symbol entry.
  void EnterAutoPageSymbol(const std::string& text);

  std::vector<std::string> m_rows;
  int32_t m_selected = -1;
  int32_t m_firstRow = 0;
  int32_t m_visibleRows = 0;
  int32_t m_rowCount = 0;
  int32_t m_dragFirstRow = 0;
  int32_t m_dragY = 0;
  int32_t m_rowHeight = -1;
  float m_pixelsPerRow = 0;
  int32_t m_dragging = 0;
  std::string m_controlSymbol;
  std::string m_itemCode;
  std::vector<std::string> m_itemList;
  int32_t m_mode = kModeLinks;

 private:
  void DrawScrollBar(CGadgetDC& dc, const CGadgetRect& inner);
  void SetBrokerRows(size_t index, const std::string& text);
  void SetLinkRows(const std::string& text);
  int32_t MaxFirstRow() const { return std::max(0, m_rowCount - m_visibleRows); }
};

// Enters a clicked code into the page's symbol entry as if typed and
// confirmed (the entry submits it when it changed).
void EnterCodeIntoPage(CGadgetHost* page, const std::string& text, bool autoPageOnly);

// The class of a shown object: the page draws and routes to these.
inline CGadgetViewObj* AsViewObj(CGadgetObj* object) {
  return object && object->GetKind() == kGadgetKindView ? static_cast<CGadgetViewObj*>(object) : nullptr;
}
