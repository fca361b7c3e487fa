// The static, symbol and item objects of an object page: a caption on a
// filled box, the page's symbol entry field, and one quote value in one of
// its display modes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/fullpage/layout_object.h"

class CGadgetStaticObj : public CGadgetObj {
 public:
  CGadgetStaticObj() = default;
  explicit CGadgetStaticObj(const CGadgetRect& rect);
  const char* GetArchiveClassName() const override { return "CGadgetStaticObj"; }
  void Serialize(CArchive& ar) override;
  void SetDefaults() override;
  int GetKind() const override { return kGadgetKindStatic; }
  std::unique_ptr<CGadgetObj> Clone() const override;
  void Draw(CGadgetDC& dc) override;
  virtual void CopyOwnAttributesTo(CGadgetObj& other) const;
};

class CGadgetSymbolObj : public CGadgetObj {
 public:
  static constexpr int kInputAlphabetic = 0;
  static constexpr int kInputNumeric = 1;
  // Longest code sent to the page.
  static constexpr size_t kMaxSubmittedCode = 20;

  CGadgetSymbolObj() = default;
  explicit CGadgetSymbolObj(const CGadgetRect& rect);
  const char* GetArchiveClassName() const override { return "CGadgetSymbolObj"; }
  void Serialize(CArchive& ar) override;
  void SetDefaults() override;
  int GetKind() const override { return kGadgetKindSymbol; }
  std::unique_ptr<CGadgetObj> Clone() const override;
  void Draw(CGadgetDC& dc) override;
  virtual void CopyOwnAttributesTo(CGadgetObj& other) const;

  void SetActive(bool active);
  void OnChar(int ch);
  void OnKeyDown(int key);
  void OnKeyUp(int key);
  // Tells the page that a code was confirmed; only a printable code of at
  // most 20 bytes is sent.
  void SubmitSymbol();

  int32_t m_autoPage = 0;
  std::array<uint8_t, 16> m_reserved{};
  int32_t m_autoFutureSymbol = 0;
  std::string m_actionMask = "*";
  std::string m_actionSymbol;
  int32_t m_autoRun = 0;
  int32_t m_hideSymbol = 0;
  int32_t m_inputType = 0;
  std::string m_masterSymbol;
  int32_t m_repeat = 0;
  int32_t m_active = 0;
  int32_t m_fresh = 1;
  int32_t m_editing = 0;
  std::string m_lastSubmitted;
  // Not stored: futures rolls of the code being asked for, whether the
  // shown symbol was tried once after a not-found answer, and whether the
  // object waits for its master's record.
  uint16_t m_retries = 0;
  int32_t m_autoPageTried = 0;
  int32_t m_waitingForMaster = 0;
};

class CGadgetItemObj : public CGadgetObj {
 public:
  enum Align { kAlignNone = 0, kAlignCentre = 1, kAlignLeft = 2, kAlignRight = 3 };
  enum ItemType { kTypeGeneral = 0, kTypeBrokerName = 1, kTypeLinksStock = 2, kTypeSymbol = 3 };

  CGadgetItemObj() = default;
  explicit CGadgetItemObj(const CGadgetRect& rect);
  const char* GetArchiveClassName() const override { return "CGadgetItemObj"; }
  void Serialize(CArchive& ar) override;
  void SetDefaults() override;
  int GetKind() const override { return kGadgetKindItem; }
  std::unique_ptr<CGadgetObj> Clone() const override;
  void Draw(CGadgetDC& dc) override;
  // Run mode: a clicked broker or code goes into the page's symbol entry.
  void OnLButtonDown(unsigned flags, int32_t x, int32_t y) override;
  // Run mode, the mouse over the object (page coordinates): the tip of the
  // broker or code under it, which a click then enters.
  virtual void ShowItemTip(unsigned flags, int32_t x, int32_t y);
  virtual void CopyOwnAttributesTo(CGadgetObj& other) const;

  void SetItemType(int type);
  void SetFlashColors(GadgetColor background, GadgetColor text);
  void SetFlashing(bool flashing) { m_flashing = flashing ? 1 : 0; }
  void ClearValue();
  bool IsArrowItem() const;
  // Arrow of an "L254" item: 1 up (green), 2 down (red), 0 none (the
  // remembered direction).
  void DrawArrow(CGadgetDC& dc, int direction);
  // Words at blanks and commas, wrapped over lines; records each word and
  // its rectangle.
  void DrawWrappedText(CGadgetDC& dc, const std::string& text, const CGadgetRect& rect, GadgetColor color);
  const std::vector<std::string>& GetWords() const { return m_words; }
  const std::vector<CGadgetRect>& GetWordRects() const { return m_wordRects; }

  static std::vector<std::string> SplitTokens(const std::string& text, char separator);

  int32_t m_requestHistory = 0;
  std::string m_historySymbol;
  int32_t m_historyCount = 0;
  std::string m_computedText;
  int32_t m_align = kAlignNone;
  int32_t m_itemType = kTypeGeneral;
  std::string m_controlSymbol;
  std::string m_itemCode;
  int32_t m_multiLine = 0;
  float m_lastValue = 0;
  int32_t m_arrowDirection = 0;
  int32_t m_brokerFlag = 0;
  int32_t m_linksFlag = 0;
  int32_t m_symbolFlag = 0;
  int32_t m_historyOffset = 30;
  GadgetColor m_clrFlashBackground = 0;
  GadgetColor m_clrFlashText = 255;
  int32_t m_flashing = 0;
  std::string m_hoveredCode;

 private:
  void DrawBrokerNames(CGadgetDC& dc, const LogFont& font, GadgetColor color, int32_t y);
  void DrawLinksStock(CGadgetDC& dc, LogFont font, GadgetColor color, int32_t y);
  // The broker column (0-3) strictly inside which x lies, or -1.
  int BrokerColumnAt(int32_t x) const;
  // The code of the chain text under the point (Links Stock on one line).
  std::string ChainCodeAt(int32_t x, int32_t y) const;
  // The blank-separated piece of the text under the point (Symbol type).
  std::string SymbolPieceAt(int32_t x, int32_t y) const;
  // An instrument's name for a tip, trimmed.
  std::string TipName(const std::string& code) const;
  // The page's cursor, and the tip at the point when it has a text.
  void ShowTipAt(int32_t x, int32_t y, const std::string& text, bool hand);
  std::vector<std::string> m_words;
  std::vector<CGadgetRect> m_wordRects;
  // The bottom of the text line the last drawing placed (Symbol type): the
  // mouse below it is over no piece.
  int32_t m_tipLineBottom = INT32_MAX;
};
