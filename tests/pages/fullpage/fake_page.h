// A full page as the layout objects and gadgets meet it, recording what
// they ask of it, and a drawing surface that records what they draw.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pages/fullpage/gadget_host.h"
#include "pages/fullpage/gadget_props.h"
#include "pages/fullpage/layout_object.h"
#include "pages/fullpage/page_objects.h"

namespace fullpage_fakes {

// Stands in for a gadget's window: it keeps what Create and MoveWindow were given and counts or
// notes the other calls, so a test can look at them afterwards.
class FakeGadgetWindow : public CGadgetWindow {
 public:
  // Keeps the creation rectangle apart from the moves, so a later MoveWindow does not change it.
  void Create(const CGadgetRect& rect) override {
    exists = true;
    created = rect;
  }
  bool Exists() const override { return exists; }
  void MoveWindow(const CGadgetRect& rect) override { moves.push_back(rect); }
  void Show() override { ++shows; }
  void Invalidate(bool) override { ++invalidations; }
  void TakeFocus() override { ++focusTaken; }
  void SetHandCursor(bool on) override { hand = on ? 1 : 0; }
  // Tells whether there was a window to destroy, so a second call gives false.
  bool Destroy() override {
    const bool was = exists;
    exists = false;
    return was;
  }
  bool exists = false;
  CGadgetRect created;
  std::vector<CGadgetRect> moves;
  int shows = 0;
  int invalidations = 0;
  int focusTaken = 0;
  // -1 until a cursor is set, then 1 for the hand and 0 for the arrow.
  int hand = -1;
};

// Plays the page for layout objects and for gadgets. A test sets plain fields such as editMode or
// client to choose the answers, and reads the lists and counters to see what was asked.
class FakePage : public CGadgetHost {
 public:
  bool IsEditMode() const override { return editMode; }
  int GetLanguage() const override { return language; }
  CGadgetSize GetPageSize() const override { return {1016, 602}; }
  int GetFontStep() const override { return fontStep; }
  std::string GetPageMarket() const override { return "HK"; }
  void SetModified() override { ++modified; }
  // Device = page x 2 (a zoomed page), so conversions are seen.
  CGadgetPoint PageToDevicePoint(CGadgetPoint p) const override { return {p.x * scale, p.y * scale}; }
  CGadgetRect PageToDeviceRect(const CGadgetRect& r) const override {
    return {r.left * scale, r.top * scale, r.right * scale, r.bottom * scale};
  }
  // Integer division, so at scale 2 a device edge of 5 becomes 2; scale must not be 0.
  CGadgetRect DeviceToPageRect(const CGadgetRect& r) const override {
    return {r.left / scale, r.top / scale, r.right / scale, r.bottom / scale};
  }
  void InvalidateDeviceRect(const CGadgetRect& r) override { repaints.push_back(r); }
  bool IsCoveredByView(const CGadgetObj&) const override { return covered; }
  // One known broker, so both a found and a missing name can be tried.
  std::string GetBrokerName(int number) const override { return number == 9999 ? "BRK NINE" : ""; }
  // Copies the text at the moment of the call; later changes to the object do not show here.
  void OnSymbolObjectSubmitted(CGadgetSymbolObj& object) override { submitted.push_back(object.GetText()); }

  CGadgetRect GetClientRect() const override { return client; }
  // Fills out in either case; the result alone says whether there is a frame.
  bool GetFrameClientRect(CGadgetRect& out) const override {
    out = frame;
    return hasFrame;
  }
  bool IsFitted() const override { return fitted; }
  int GetFrameBorder() const override { return border; }
  CGadgetPoint GetScrollPosition() const override { return scroll; }
  // Shifted by 1000 and not scaled, so a client rectangle stands out from a page or device one.
  CGadgetRect PageToClientRect(const CGadgetRect& r) const override {
    return {r.left + 1000, r.top + 1000, r.right + 1000, r.bottom + 1000};
  }
  bool IsReadingOldForm() const override { return oldForm; }
  void InvalidateView() override { ++viewRepaints; }
  // The caller owns the window. lastWindow just watches the newest one and must not be used once
  // its owner has freed it.
  std::unique_ptr<CGadgetWindow> CreateGadgetWindow(CGadgetProperties&) override {
    auto window = std::make_unique<FakeGadgetWindow>();
    lastWindow = window.get();
    return window;
  }
  bool IsPinYinInput() const override { return pinYin; }
  void ForwardChar(int ch) override { forwardedChars.push_back(ch); }
  void ForwardKeyUp(int key) override { forwardedKeyUps.push_back(key); }
  // Reads the value during the call, so an entry pairs the text of that moment with the flag.
  void OnGadgetSymbolEntered(CGadgetProperties& gadget, bool entered) override {
    entries.emplace_back(gadget.GetProperty("Value"), entered);
  }
  // Not owned: the gadget set last, or null.
  void SetSymbolEntryGadget(CGadgetProperties* gadget) override { symbolEntry = gadget; }

  bool editMode = false;
  int language = 1;
  int fontStep = 0;
  // At 1, page and device units are equal; a test raises it to see which conversions are made.
  int scale = 1;
  bool covered = false;
  int modified = 0;
  std::vector<CGadgetRect> repaints;
  std::vector<std::string> submitted;
  CGadgetRect client{0, 0, 500, 300};
  CGadgetRect frame{0, 0, 1016, 602};
  bool hasFrame = true;
  bool fitted = false;
  int border = 0;
  CGadgetPoint scroll;
  bool oldForm = false;
  int viewRepaints = 0;
  FakeGadgetWindow* lastWindow = nullptr;
  bool pinYin = false;
  std::vector<int> forwardedChars;
  std::vector<int> forwardedKeyUps;
  std::vector<std::pair<std::string, bool>> entries;
  CGadgetProperties* symbolEntry = nullptr;
};

// Records drawing; text is 8 pixels a byte wide and 14 high.
class RecordingDC : public CGadgetDC {
 public:
  // The text is a copy, because the view passed to DrawText may not outlive the call.
  struct Text {
    int32_t x, y;
    std::string text;
    Align align;
    GadgetColor color;
  };
  bool IsPrinting() const override { return printing; }
  void FillRect(const CGadgetRect& rect, GadgetColor color) override { fills.emplace_back(rect, color); }
  void SetPen(int width, GadgetColor) override { penWidth = width; }
  // Records the number of points, not their places, and nothing for a pen narrower than 1.
  // penWidth starts at 0, so SetPen has to come first.
  void DrawPolyline(const CGadgetPoint*, size_t count) override {
    if (penWidth >= 1) lines.push_back(count);
  }
  // Copies the points, since the caller's array may be gone by the time a test looks.
  void FillPolygon(const CGadgetPoint* points, size_t count, GadgetColor color) override {
    polygons.emplace_back(std::vector<CGadgetPoint>(points, points + count), color);
  }
  // Goes into the same list as FillRect, in drawing order, so the two look alike to a test.
  void DrawFrame(const CGadgetRect& rect, GadgetColor fill) override { fills.emplace_back(rect, fill); }
  void SetFont(const LogFont& font) override { fonts.push_back(font); }
  // HKD measures 24 by 14. Bytes are counted, so a character of two bytes is 16 wide.
  CGadgetSize MeasureText(std::string_view text) override { return {static_cast<int32_t>(text.size()) * 8, 14}; }
  // The rectangle, the flag and the second colour are not recorded.
  void DrawText(int32_t x, int32_t y, std::string_view text, Align align, GadgetColor color, const CGadgetRect&, bool,
                GadgetColor) override {
    texts.push_back({x, y, std::string(text), align, color});
  }
  bool printing = false;
  int penWidth = 0;
  std::vector<std::pair<CGadgetRect, GadgetColor>> fills;
  std::vector<size_t> lines;
  std::vector<std::pair<std::vector<CGadgetPoint>, GadgetColor>> polygons;
  std::vector<LogFont> fonts;
  std::vector<Text> texts;
};

}  // namespace fullpage_fakes
