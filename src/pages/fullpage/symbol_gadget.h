// The two window gadgets that take keyboard input: the symbol entry and
// the numeric colour threshold. Their rules live here; the window layer
// gives each a child window that forwards keys and paints through Paint.
#pragma once

#include <memory>
#include <string>

#include "pages/fullpage/gadget_props.h"

class CEntryGadget : public CGadgetProperties {
 public:
  // Property "InputType" values.
  static constexpr long kInputAlphabetic = 10322;
  static constexpr long kInputNumeric = 10323;
  // Most characters typed into a gadget without a text cell.
  static constexpr int kDefaultCells = 20;

  ~CEntryGadget() override;
  int DestroyGadgetWindow() override;
  void Place(CGadgetHost* view, const CGadgetRect& designRect) override;
  void MoveTo(const CGadgetRect& deviceRect) override;
  void Draw(CGadgetDC& dc) override;
  void Serialize(CArchive& ar) override;

  virtual void OnChar(int ch) = 0;
  virtual void OnKeyDown(int key) = 0;
  virtual void OnKeyUp(int key) = 0;
  virtual void OnLButtonDown();
  void OnSetFocus();
  void OnKillFocus();
  // Paints the window (client coordinates from 0, 0).
  void Paint(CGadgetDC& dc) const;

  // The text being typed: the cached "Value", stored into the property on
  // Enter and on the release of Up or Down.
  const std::string& GetText() const { return m_value; }
  void SetText(const std::string& text) { m_value = text; }
  bool IsFresh() const { return m_fresh != 0; }
  const CGadgetRect& GetWindowRect() const { return m_windowRect; }
  CGadgetWindow* GetWindow() const { return m_window.get(); }
  virtual bool IsHidden() const { return false; }

 protected:
  bool AcceptsChar(int ch) const;
  // Typing a printable character (code 20 on).
  void TypeChar(int ch);
  void Erase();
  void InvalidateWindow(bool erase);
  void Report(bool entered);
  // Stores the text as "Value" (upper case on Enter).
  void StoreValue(bool upper);
  // The cell width in characters used for typing and painting.
  int CellCount() const;
  LogFont PaintFont(int width, int height) const;

  int32_t m_fresh = 0;
  CGadgetRect m_windowRect;
  CGadgetRect m_textRect;
  std::unique_ptr<CGadgetWindow> m_window;
};

class CSymbolGadget : public CEntryGadget {
 public:
  CSymbolGadget();
  int GetKind() const override { return kWindowGadgetSymbol; }
  int EditProperties() override;
  void SetProperty(const std::string& name, const std::string& text) override;
  void Serialize(CArchive& ar) override;
  void MoveTo(const CGadgetRect& deviceRect) override;
  void Draw(CGadgetDC& dc) override;
  void OnChar(int ch) override;
  void OnKeyDown(int key) override;
  void OnKeyUp(int key) override;
  void OnLButtonDown() override;
  bool IsHidden() const override { return m_hide != 0; }

  int32_t m_hide = 0;
  uint16_t m_retries = 0;
  int32_t m_autoPage = 0;
  int32_t m_waitingForMaster = 0;
};

class CColorGadget : public CEntryGadget {
 public:
  CColorGadget() = default;
  int GetKind() const override { return kWindowGadgetColor; }
  void OnChar(int ch) override;
  void OnKeyDown(int key) override;
  void OnKeyUp(int key) override;
};

// A window gadget by kind; null for a kind not built into this program.
std::unique_ptr<CGadgetProperties> CreateWindowGadget(int kind);
