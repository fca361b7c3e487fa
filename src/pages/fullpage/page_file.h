// The stored forms of a full page: the standalone object page file ("*.fpg",
// first word 12040) and the full-page view's section of workspace and tab
// files, which holds an object page or a window-gadget page (formats 12038
// and 12039). Every count is checked against the bytes left; a read that
// fails leaves the page it was reading half filled, so callers read into a
// fresh page and keep the shown one until the read succeeded.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_props.h"
#include "pages/fullpage/layout_object.h"

class CArchive;

// Which layout: 0 English (interface language 1), 1 Chinese (2 and 3).
enum : int { kLayoutEnglish = 0, kLayoutChinese = 1 };
inline int LayoutOfLanguage(int language) { return language == 1 ? kLayoutEnglish : kLayoutChinese; }

inline constexpr uint16_t kObjectPageKind = 12040;
inline constexpr uint16_t kGadgetPageSingle = 12038;
inline constexpr uint16_t kGadgetPageDouble = 12039;
// Texts of lines and names are at most this long.
inline constexpr size_t kMaxPageLine = 255;

struct CPageTexts {
  std::string title;
  std::string market;
  std::string description;
};

using CWindowGadgetList = std::vector<std::unique_ptr<CGadgetProperties>>;

// The members the stored forms carry, with a new page's values.
struct CFullPage {
  int32_t layoutVersion = 9;  // 0 window-gadget page, 1..9 object page
  int32_t fontStep = 0;
  int32_t textExport = 0;
  std::string pageFileName;
  std::array<CPageTexts, 2> texts;
  std::array<GadgetColor, 2> backColor{0xFFFFFF, 0xFFFFFF};
  std::array<int32_t, 2> sizePreset{0, 0};
  std::array<CGadgetSize, 2> pageSize{CGadgetSize{1016, 602}, CGadgetSize{1016, 602}};
  int32_t zoomPercent = 100;
  int32_t zoomStep = 0;
  std::array<int32_t, 2> showBroker{1, 1};
  int32_t showBrokerCurrent = 1;
  int32_t layoutEdited = 1;
  std::array<uint16_t, 2> reserved{1, 0};
  std::array<CGadgetObjList, 2> objects;
  // Window-gadget pages.
  int32_t twoLayouts = 1;
  std::array<CGadgetRect, 2> pageRect{CGadgetRect{0, 0, 1024, 768}, CGadgetRect{0, 0, 1024, 768}};
  std::array<GadgetColor, 2> pageColor{0xFFFFFF, 0xFFFFFF};
  uint16_t gridStep = 20;
  uint8_t showGrid = 0;
  std::array<CWindowGadgetList, 2> gadgets;
  std::string currentSymbol;
  std::array<int32_t, 2> textRows{0, 0};
  std::array<int32_t, 2> textColumns{0, 0};
  // From the page file name.
  int32_t racingKind = 0;
  int32_t mainland = 0;

  bool IsObjectPage() const { return layoutVersion > 0; }
  // The window gadgets shown in an interface language (one list for both
  // when the page has one layout).
  CWindowGadgetList& ShownGadgets(int language) {
    return gadgets[twoLayouts ? LayoutOfLanguage(language) : kLayoutEnglish];
  }
};

// What the page's readers need of the view that shows the page.
struct CPageFileContext {
  // The base view's block (read or written); required.
  std::function<void(CArchive&)> baseSection;
  // Whether the base view block just read was the old full-page form.
  std::function<bool()> baseWasLegacy;
  // The page that owns the window gadgets being read (may be null).
  CGadgetHost* host = nullptr;
  int language = 1;
  bool editMode = false;
  // The name of the file the archive reads (empty for none).
  std::string archiveFileName;
};

// A line: bytes up to a line feed (at most 255 bytes; a carriage return
// before it is dropped).
std::string ReadPageLine(CArchive& ar);
void WritePageLine(CArchive& ar, std::string_view text);

// The object-page body (after the layout version).
void ReadObjectPageBody(CArchive& ar, CFullPage& page, const CPageFileContext& context);
void WriteObjectPageBody(CArchive& ar, const CFullPage& page, const CPageFileContext& context);
// The window-gadget body (layout version 0).
void ReadGadgetPageBody(CArchive& ar, CFullPage& page, const CPageFileContext& context);
void WriteGadgetPageBody(CArchive& ar, const CFullPage& page, const CPageFileContext& context);
// The view section: layout version, head tags, then the body.
void ReadPageSection(CArchive& ar, CFullPage& page, const CPageFileContext& context);
void WritePageSection(CArchive& ar, const CFullPage& page, const CPageFileContext& context);
// A standalone object page file from its first word: 12040, the layout
// version, the body. Throws on any other first word.
void ReadObjectPageFile(CArchive& ar, CFullPage& page, const CPageFileContext& context);

// The racing-page kind and mainland flag of a page file name.
void ClassifyPageName(CFullPage& page, const std::string& name);
// The name without its folder (after the last '/' or '\\').
std::string BarePageName(const std::string& name);

// The three header texts of a page file in the interface language, empty
// when the file cannot be read.
CPageTexts ReadPageHeader(const std::filesystem::path& path, int language);
// "title~file" of every "*.fpg" in `folder` other than `ownFile` whose
// description equals `description` (without regard to case).
std::vector<std::string> FindRelatedPages(const std::filesystem::path& folder, const std::string& ownFile,
                                          const std::string& description, int language);

// The section tags.
const CGuid& PageHeadTag1();
const CGuid& PageHeadTag2();
const CGuid& PageTrailerTag1();
const CGuid& PageTrailerTag2();
