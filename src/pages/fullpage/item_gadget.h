// The window gadget that shows one quote item: a plain value laid out in a
// fixed character grid, a broker queue in four columns, or a code list in
// pages of rows. The page writes each new value into "Value" and paints the
// gadget through Draw.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_props.h"

class CItemGadget : public CGadgetProperties {
 public:
  static constexpr const char* kPlaceholder = "Item-6789012345678901234567890";
  static constexpr GadgetColor kEditGrey = 0xC0C0C0;

  CItemGadget();
  ~CItemGadget() override;

  // Dialog 180, run by the page's window layer.
  int EditProperties() override { return m_owner != nullptr && m_owner->RunGadgetDialog(*this) ? 1 : 0; }
  void Draw(CGadgetDC& dc) override;
  void Place(CGadgetHost* view, const CGadgetRect& designRect) override;
  void MoveTo(const CGadgetRect& deviceRect) override;
  void Serialize(CArchive& ar) override;
  int GetKind() const override { return kWindowGadgetItem; }
  // Numbers go through the base's SetIntProperty to here, so a member kept
  // beside its property (the update colours above all) never misses one.
  void SetProperty(const std::string& name, const std::string& text) override;

  const std::string& GetShownText() const { return m_shownText; }
  void SetDisplayWidth(int characters) { m_displayWidth = characters; }
  int GetDisplayWidth() const { return m_displayWidth; }
  // The colour gadget whose colours the item shows, or none; not owned.
  void SetIndicator(CGadgetProperties* gadget) { m_indicator = gadget; }
  CGadgetProperties* GetIndicator() const { return m_indicator; }
  void DrawPagedList(CGadgetDC& dc, const std::string& text, const CGadgetRect& rect);

  // The text laid out in n cells by "Justify" (2 right, 6 centre, else left).
  static std::string FitToWidth(const std::string& text, int n, long justify);

  // ---- the mouse (gadget client coordinates) ----
  void OnMouseMove(unsigned flags, CGadgetPoint point);
  void OnLButtonDown(unsigned flags, CGadgetPoint point);
  void OnRButtonDown(unsigned flags, CGadgetPoint point);
  // The symbol the view's commands act on when this gadget is the context.
  std::string GetContextSymbol() const;
  // The paged-list entry drawn under the point; empty when none.
  std::string HitRowEntry(CGadgetPoint point) const;
  // 1 when the trimmed text is a code (the cleaned code left in it), else 0.
  int IsCodeToken(std::string& text) const;
  // The trimmed pieces of a text cut at a delimiter, pieces holding "*" cut
  // further at every "*".
  static std::vector<std::string> SplitTokens(const std::string& text, char delimiter);
  // The mouse window (null until placed on a page's window).
  CGadgetWindow* GetWindow() const { return m_window.get(); }

  int m_borderFlag = 0;
  int m_fontHeight = 0;
  int m_brokerFlag = 0;
  CGadgetRect m_windowRect;
  CGadgetRect m_drawRect;
  GadgetColor m_clrUpdateText = 0;
  GadgetColor m_clrUpdateBack = 0;
  int m_updated = 0;
  int m_pageNumber = 1;
  int m_rowsPerPage = 0;
  std::vector<std::string> m_colorIndicators;
  int m_numberWidth = 0;
  std::string m_shownText;
  std::string m_hoverText;
  int m_tokenCount = 0;
  int m_linkedMode = 0;
  int m_displayWidth = 0;
  int m_computeId = 0;
  std::vector<std::string> m_rowTexts;
  std::vector<CGadgetRect> m_rowRects;

 private:
  LogFont MakeFont(int textLength);
  void DrawBrokerQueue(CGadgetDC& dc, GadgetColor text);
  void DrawGrid(CGadgetDC& dc, const std::string& text, GadgetColor color);
  void UpdateRects(const CGadgetRect& deviceRect);
  // The mouse: one per form of the value.
  void BrokerTip(CGadgetPoint point);
  void ChainTip(CGadgetPoint point);
  void PagedTip(CGadgetPoint point);
  void LinkedTextTip(CGadgetPoint point);
  // The broker cell (0-3) under the point, or -1.
  int BrokerCellAt(CGadgetPoint point) const;
  // A tip formatted with a number (none below 1) at a gadget point.
  void ShowNumberTip(CGadgetPoint point, long number, const std::string& name);
  void ShowTipText(CGadgetPoint point, const std::string& text, bool hand);
  // A name from the reference tables, converted when the page asks for GB.
  std::string SymbolName(const std::string& code, bool convert) const;
  // The page's symbol gadget takes the text as if typed and confirmed.
  void EnterIntoSymbolGadget(const std::string& text);

  CGadgetProperties* m_indicator = nullptr;
  std::unique_ptr<CGadgetWindow> m_window;
};
