// What the editor of an object page needs of the full-page view's window:
// the mouse capture, the cursor, repaints of the outlines and of the page,
// and the property sheets.
#pragma once

#include <Qt>

#include "pages/fullpage/gadget_editor.h"

class CCorvantiViewFullpage;

// The clipboard's type for layout objects, and the most it reads.
inline constexpr const char* kGadgetClipboardType = "application/x-corvanti-cvgadget";
inline constexpr size_t kGadgetClipboardLimit = size_t{16} << 20;

class CFullPageEditSurface : public CGadgetEditSurface {
 public:
  explicit CFullPageEditSurface(CCorvantiViewFullpage& view) : m_view(view) {}
  void SetCapture(bool on) override { m_capture = on; }
  bool HasCapture() const override { return m_capture; }
  void SetCursor(GadgetCursor cursor) override;
  void RepaintOverlay(const CGadgetRect& device) override;
  void RepaintPage() override;
  void EditProperties(CGadgetObj& primary, const std::vector<CGadgetObj*>* list) override;

 private:
  CCorvantiViewFullpage& m_view;
  bool m_capture = false;
};

// Shift and Ctrl as the editing tools read them.
unsigned GadgetMouseFlags(Qt::KeyboardModifiers modifiers);
