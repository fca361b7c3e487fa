// Layout objects of an object page: the base class every kind derives
// from, its handle geometry, font fitting and archive form, and the
// factory that makes the kinds by class name while a page loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_host.h"
#include "pages/fullpage/gadget_types.h"
#include "platform/archive.h"

// Kind codes.
enum : int {
  kGadgetKindSymbol = 2,
  kGadgetKindItem = 3,
  kGadgetKindStatic = 6,
  kGadgetKindView = 7,
  kGadgetKindButton = 8,
  kGadgetKindList = 9,
};

// Cursors of the handles.
enum class GadgetCursor { kArrow, kSizeNWSE, kSizeNS, kSizeNESW, kSizeWE, kSizeAll, kCross };

class CGadgetObj : public CSerializable {
 public:
  static constexpr int kShapeBox = 0;
  static constexpr int kShapeLine = 1;
  static constexpr int kHitInside = 9;

  CGadgetObj();
  explicit CGadgetObj(const CGadgetRect& rect);
  ~CGadgetObj() override = default;

  const char* GetArchiveClassName() const override { return "CGadgetObj"; }
  uint16_t GetArchiveSchema() const override { return 0; }
  void Serialize(CArchive& ar) override;

  virtual void SetRect(const CGadgetRect& rect);
  virtual void MoveHandleTo(int handle, int32_t x, int32_t y);
  virtual void SetDefaults();
  virtual void SetText(const std::string& text) { m_text = text; }
  virtual std::string GetText() const { return m_text; }
  virtual int GetKind() const { return kGadgetKindStatic; }
  // A copy built from the creation rectangle (null for a kind that cannot
  // be copied); the page that asked adds it to its list.
  virtual std::unique_ptr<CGadgetObj> Clone() const;
  virtual void CopyAttributesTo(CGadgetObj& other) const;
  virtual void Draw(CGadgetDC& dc);
  virtual void Invalidate();
  virtual GadgetCursor GetHandleCursor(int handle) const;
  virtual CGadgetPoint GetHandlePoint(int handle) const;
  virtual CGadgetRect GetHandleRect(int handle) const;
  virtual int GetHandleCount() const { return m_shape == kShapeLine ? 2 : 8; }
  // A handle number, kHitInside, or 0.
  virtual int HitTest(int32_t x, int32_t y, bool selected) const;
  virtual bool Intersects(const CGadgetRect& rect) const;
  virtual void DrawTracker(CGadgetDC& dc, int state) const;
  virtual void DrawOutline(CGadgetDC& dc, const CGadgetRect& rect) const;
  virtual void OnLButtonDown(unsigned flags, int32_t x, int32_t y);
  virtual void OnLButtonUp(unsigned flags, int32_t x, int32_t y);

  // Stores the page and copies its logical size.
  void SetOwner(CGadgetHost* page);
  CGadgetHost* GetOwner() const { return m_owner; }
  void SetFocusState(bool focus);
  // The design font fitted to the rectangle, the language and the page's
  // font step.
  LogFont FitFont(const std::string& text, CGadgetDC* dc, bool measureOnly) const;

  // ---- fields ----
  const CGadgetRect& GetRect() const { return m_rect; }
  const CGadgetRect& GetCreationRect() const { return m_creationRect; }
  int GetShape() const { return m_shape; }
  void SetShape(int shape) { m_shape = shape; }
  bool IsHidden() const { return m_hidden != 0; }
  void SetHidden(bool hidden) { m_hidden = hidden ? 1 : 0; }
  bool HasFocus() const { return m_focus != 0; }

  std::string m_text;
  int32_t m_shape = 0;
  int32_t m_focus = 0;
  int32_t m_hidden = 0;
  CGadgetRect m_rect;
  CGadgetRect m_creationRect;
  GadgetColor m_clrBackground = 0;
  GadgetColor m_clrForeground = 0;
  GadgetColor m_clrLabel = 0;
  LogFont m_font;
  std::string m_name;
  std::string m_label;
  int32_t m_borderWidth = 1;

 protected:
  // Run mode skips hidden objects and objects under a shown view object.
  bool IsSkippedInRunMode() const;
  bool IsEditing() const { return m_owner && m_owner->IsEditMode(); }
  int Language() const { return m_owner ? m_owner->GetLanguage() : 1; }
  // Text as shown: Big5 converted to GB for language 3.
  std::string ShownText(const std::string& text) const;
  // The top of a single text line centred as the static object centres it.
  int32_t CentredTextTop(CGadgetDC& dc, const std::string& sample) const;
  // Fills the border pen (none below width 1).
  void SelectBorderPen(CGadgetDC& dc) const;
  // Kinds that copy: base of their Clone.
  template <class T>
  std::unique_ptr<CGadgetObj> CloneAs() const {
    auto copy = std::make_unique<T>(m_creationRect);
    copy->m_shape = m_shape;
    static_cast<const T*>(this)->CopyOwnAttributesTo(*copy);
    return copy;
  }
  // Repaints an area of the page (page coordinates) whatever the object's state.
  void RepaintArea(const CGadgetRect& rect) const;

  CGadgetHost* m_owner = nullptr;
  int32_t m_pageWidth = 0;
  int32_t m_pageHeight = 0;
};

// Registers the layout-object classes with the archive; safe to call more
// than once. An unknown class fails the read of a page.
void RegisterGadgetObjClasses();
// A kind by class name, or null when the name is not a layout object.
std::unique_ptr<CGadgetObj> CreateGadgetObj(const std::string& className);

using CGadgetObjList = std::vector<std::unique_ptr<CGadgetObj>>;
// The class library's object list: a count, then each object with its
// class tag. The count is checked against the bytes left; a null entry or
// an object of another class fails the read.
CGadgetObjList ReadGadgetObjList(CArchive& ar);
void WriteGadgetObjList(CArchive& ar, const CGadgetObjList& list);
