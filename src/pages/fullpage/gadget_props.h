// The named property set every window gadget of a window-gadget page
// carries: property name to text with a few values cached, the gadget's
// rectangles and fonts, its placement and zoom arithmetic and its archive
// form.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pages/fullpage/gadget_host.h"
#include "pages/fullpage/gadget_property_map.h"
#include "pages/fullpage/gadget_types.h"

class CArchive;

// Window-gadget kinds.
enum : int {
  kWindowGadgetLine = 0,
  kWindowGadgetBox = 1,
  kWindowGadgetSymbol = 2,
  kWindowGadgetItem = 3,
  kWindowGadgetPage = 4,
  kWindowGadgetBitmap = 5,
  kWindowGadgetText = 6,
  kWindowGadgetColor = 7,
};

// The child window of a gadget that paints itself (made by the page's
// window layer through CGadgetHost::CreateGadgetWindow).
class CGadgetWindow {
 public:
  virtual ~CGadgetWindow() = default;
  // Creates the hidden child at the rectangle (client coordinates).
  virtual void Create(const CGadgetRect& rect) = 0;
  virtual bool Exists() const = 0;
  virtual void MoveWindow(const CGadgetRect& rect) = 0;
  virtual void Show() = 0;
  // The mouse window's cursor: the hand over a clickable code, else the arrow.
  virtual void SetHandCursor(bool hand) { (void)hand; }
  virtual void Invalidate(bool erase) = 0;
  virtual void TakeFocus() = 0;
  // True when a window was destroyed.
  virtual bool Destroy() = 0;
};

class CGadgetProperties {
 public:
  CGadgetProperties();
  virtual ~CGadgetProperties();
  CGadgetProperties(const CGadgetProperties&) = delete;
  CGadgetProperties& operator=(const CGadgetProperties&) = delete;

  virtual int DestroyGadgetWindow() { return 0; }
  virtual int EditProperties() { return 0; }
  // Dialog 172: every named property, any of them set by name.
  int ShowPropertyList() { return m_owner != nullptr && m_owner->RunPropertyListDialog(*this) ? 1 : 0; }
  virtual void InitProperties() {}
  virtual void Draw(CGadgetDC& dc) { (void)dc; }
  virtual void Place(CGadgetHost* view, const CGadgetRect& designRect);
  virtual void MoveTo(const CGadgetRect& deviceRect);
  virtual void Serialize(CArchive& ar) { (void)ar; }
  virtual int GetKind() const { return kWindowGadgetItem; }
  virtual void SetIntProperty(const std::string& name, long value);
  virtual void SetProperty(const std::string& name, const std::string& text);

  // Empty when absent; the map is not changed.
  std::string GetProperty(const std::string& name) const;
  long GetIntProperty(const std::string& name) const;
  bool HasProperty(const std::string& name) const { return m_properties.count(name) != 0; }
  const CGadgetPropertyMap& GetProperties() const { return m_properties; }

  void SetName(const std::string& text) { SetProperty("Name", text); }
  void SetLabel(const std::string& text) { SetProperty("Label", text); }
  void SetValue(const std::string& text) { SetProperty("Value", text); }
  void SetBackgroundColor(GadgetColor c) { SetIntProperty("BackgroundColor", static_cast<long>(c)); }
  void SetForegroundColor(GadgetColor c) { SetIntProperty("ForegroundColor", static_cast<long>(c)); }
  void SetLabelColor(GadgetColor c) { SetIntProperty("LabelColor", static_cast<long>(c)); }

  const CGadgetRect& GetDesignRect() const { return m_designRect; }
  void SetDesignRect(const CGadgetRect& r) { m_designRect = r; }
  const CGadgetRect& GetDeviceRect() const { return m_deviceRect; }
  const CGadgetRect& GetReferenceRect() const { return m_referenceRect; }
  void SetReferenceRect(const CGadgetRect& r) { m_referenceRect = r; }
  void FitToView();
  void ApplyZoom();
  void SetLiveFlag(bool live);
  bool IsLive() const { return m_live != 0; }
  void SetPageRows(int english, int chinese);
  void SetTextCell(int row, int column, int width);
  void GetTextCell(int& row, int& column, int& width) const;
  // Reads or writes the property set (the old 16-bit form while the owner
  // reads one).
  void SerializeProperties(CArchive& ar);

  CGadgetHost* GetOwnerView() const { return m_owner; }
  void SetOwnerView(CGadgetHost* view) { m_owner = view; }
  const LogFont& GetStoredFont() const { return m_storedFont; }
  void SetStoredFont(const LogFont& font);
  const LogFont& GetWorkingFont() const { return m_workingFont; }
  int GetZoomPercent() const { return m_zoomPercent; }
  void SetZoomPercent(int percent) { m_zoomPercent = percent; }
  bool IsZoomed() const { return m_zoomed != 0; }

  GadgetColor m_clrBackground = 0;
  GadgetColor m_clrForeground = 0;
  GadgetColor m_clrLabel = 0;
  std::string m_name;
  std::string m_label;
  std::string m_value;
  int32_t m_storedValue = 0;

  // The 16 bytes every property set carries unchanged: the last block read.
  static std::array<uint8_t, 16>& ReservedBlock();

 protected:
  LogFont m_storedFont;
  LogFont m_workingFont;
  CGadgetRect m_deviceRect;
  CGadgetRect m_referenceRect;
  CGadgetRect m_designRect;
  CGadgetPropertyMap m_properties;
  CGadgetHost* m_owner = nullptr;
  int32_t m_chineseRows = 0;
  int32_t m_englishRows = 0;
  int32_t m_live = 0;
  int32_t m_zoomed = 0;
  int32_t m_zoomPercent = 100;
  int32_t m_cellWidth = 0;
  int32_t m_cellColumn = 0;
  int32_t m_cellRow = 0;
  int32_t m_constructed = 1;
};
