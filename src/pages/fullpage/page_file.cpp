/*
 * Reads and writes a full page as a strict sequence of fields, so paired readers and writers must
 * keep the same order. ReadPageSection takes the layout version and the optional head blocks, then
 * goes on to the object-page body for version 1 and up or to the window-gadget body otherwise;
 * ReadObjectPageFile enters the object-page body without head blocks. Both bodies call the
 * context's baseSection at a fixed place, so the view's block lies in the middle of the page's
 * data. Input that breaks a rule here leaves through Fail as a CArchiveException, which
 * ReadPageHeader turns into empty texts. FindRelatedPages uses those header texts to match pages
 * by description.
 */
#include "pages/fullpage/page_file.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "pages/fullpage/symbol_gadget.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/trim.h"

namespace {

constexpr size_t kMaxHeaderFileBytes = 16u << 20;

[[noreturn]] void Fail(CArchiveException::Cause cause, const char* what) { throw CArchiveException(cause, what); }

CGuid Tag(uint32_t d1, uint16_t d2, uint16_t d3, std::array<uint8_t, 8> d4) {
  return CGuid::FromFields(d1, d2, d3, d4);
}

// "A stored text that is exactly one blank reads as empty" is the objects'
// rule; the page's own texts are kept as written.
CGadgetRect ReadRect(CArchive& ar) {
  // Four separate statements fix the order of the reads; it must stay the order in which WriteRect
  // writes.
  CGadgetRect r;
  r.left = ar.ReadInt();
  r.top = ar.ReadInt();
  r.right = ar.ReadInt();
  r.bottom = ar.ReadInt();
  return r;
}

void WriteRect(CArchive& ar, const CGadgetRect& r) {
  ar.WriteInt(r.left);
  ar.WriteInt(r.top);
  ar.WriteInt(r.right);
  ar.WriteInt(r.bottom);
}

// A name from a file: at most 255 bytes.
std::string ReadName(CArchive& ar) {
  std::string name = ar.ReadString();
  if (name.size() > kMaxPageLine) Fail(CArchiveException::kBadCount, "full page: name too long");
  return name;
}

bool EndsWithNoCase(const std::string& text, std::string_view end) {
  // The length test guards the subtraction, which would wrap for a text shorter than the ending.
  return text.size() >= end.size() && EqualNoCase(std::string_view(text).substr(text.size() - end.size()), end);
}

void ReadGadgets(CArchive& ar, CWindowGadgetList& list, uint16_t count, uint16_t format, const CFullPage& page,
                 const CGadgetRect& pageRect, const CPageFileContext& context) {
  for (uint16_t i = 0; i < count; ++i) {
    // The kind word decides which class reads the record that follows. An unknown kind has no
    // known length, so the reader cannot skip it and has to give up on the whole page.
    const uint16_t kind = ar.ReadWord();
    // Colour gadgets came with the two-layout format.
    std::unique_ptr<CGadgetProperties> gadget =
        kind == kWindowGadgetColor && format != kGadgetPageDouble ? nullptr : CreateWindowGadget(kind);
    if (!gadget) Fail(CArchiveException::kBadIndex, "full page: unknown gadget kind");
    // The owner, rectangle and live flag are in place before the gadget reads its own record.
    // Gadgets are appended, so the caller empties the list first.
    gadget->SetOwnerView(context.host);
    gadget->SetReferenceRect(pageRect);
    gadget->SetLiveFlag(!context.editMode);
    gadget->Serialize(ar);
    list.push_back(std::move(gadget));
  }
  (void)page;
}

void WriteGadgets(CArchive& ar, const CWindowGadgetList& list) {
  for (const auto& gadget : list) {
    // The kind goes in front of the record because ReadGadgets must create the object before it
    // can read it.
    ar.WriteWord(static_cast<uint16_t>(gadget->GetKind()));
    gadget->Serialize(ar);
  }
}

uint16_t ReadGadgetCount(CArchive& ar) {
  // A count of 300 needs at least 600 bytes, so with 500 left it fails before any gadget is
  // created.
  const uint16_t count = ar.ReadWord();
  // Every record holds at least its kind word.
  if (static_cast<size_t>(count) * 2 > ar.GetRemaining()) Fail(CArchiveException::kBadCount, "full page: count");
  return count;
}

}  // namespace

// The four tags are part of the stored format: with a changed value, blocks in files already saved
// would no longer be recognised. Each is built on first use and lives until the program ends, so
// the returned reference stays valid.
const CGuid& PageHeadTag1() {
  static const CGuid tag = Tag(0x783AF958, 0x5765, 0x46B9, {0x92, 0x08, 0x9E, 0xC1, 0xB9, 0x56, 0x28, 0xEB});
  return tag;
}
const CGuid& PageHeadTag2() {
  static const CGuid tag = Tag(0x56443102, 0x5009, 0x42A2, {0xAD, 0xB1, 0xD5, 0x3D, 0x55, 0x75, 0x8F, 0x79});
  return tag;
}
const CGuid& PageTrailerTag1() {
  static const CGuid tag = Tag(0x7A66DDB8, 0xD54C, 0x4866, {0x84, 0xE6, 0x1C, 0x74, 0xAD, 0x04, 0xCC, 0x6B});
  return tag;
}
const CGuid& PageTrailerTag2() {
  static const CGuid tag = Tag(0xEE7BD9AA, 0x7F14, 0x4621, {0x9C, 0xC9, 0x39, 0x9E, 0x54, 0xE4, 0xD5, 0x1F});
  return tag;
}

std::string ReadPageLine(CArchive& ar) {
  std::string line;
  for (;;) {
    const char c = static_cast<char>(ar.ReadByte());
    if (c == '\n') break;
    // Tested before the byte is added, so up to 256 bytes can gather: a full text of 255 and the
    // carriage return before the line feed. The second test, after the carriage returns are gone,
    // holds the text itself to 255. Without a limit here, data with no line feed would be gathered
    // to its end.
    if (line.size() > kMaxPageLine) Fail(CArchiveException::kBadCount, "full page: line too long");
    line.push_back(c);
  }
  // Every carriage return before the line end goes: one kept would be
  // taken for the line end when the page is read again.
  while (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxPageLine) Fail(CArchiveException::kBadCount, "full page: line too long");
  return line;
}

void WritePageLine(CArchive& ar, std::string_view text) {
  // Longer texts are cut because ReadPageLine throws on them, which would make the whole page
  // unreadable. A text of 300 bytes is stored as its first 255.
  ar.Write(text.substr(0, std::min(text.size(), kMaxPageLine)));
  ar.WriteByte('\n');
}

void ReadObjectPageBody(CArchive& ar, CFullPage& page, const CPageFileContext& context) {
  ReadPageLine(ar);  // the marker, not checked
  // The texts and the object lists are stored English first, but the colours, size presets, page
  // sizes and broker flags Chinese first. WriteObjectPageBody follows the same mixed order.
  for (int layout : {kLayoutEnglish, kLayoutChinese}) {
    page.texts[layout].title = ReadPageLine(ar);
    page.texts[layout].market = ReadPageLine(ar);
    page.texts[layout].description = ReadPageLine(ar);
  }
  context.baseSection(ar);
  page.backColor[kLayoutChinese] = ar.ReadDword();
  page.backColor[kLayoutEnglish] = ar.ReadDword();
  page.pageFileName = ReadName(ar);
  page.sizePreset[kLayoutChinese] = ar.ReadInt();
  page.sizePreset[kLayoutEnglish] = ar.ReadInt();
  for (int layout : {kLayoutChinese, kLayoutEnglish}) {
    page.pageSize[layout].cx = ar.ReadInt();
    page.pageSize[layout].cy = ar.ReadInt();
  }
  // Older versions lack these fields: version 6 has neither group, version 7 only the zoom pair. A
  // skipped field keeps the value the page came with, which in a fresh page is its default.
  if (page.layoutVersion >= 7) {
    page.zoomPercent = ar.ReadInt();
    page.zoomStep = ar.ReadInt();
  }
  if (page.layoutVersion >= 8) {
    page.showBroker[kLayoutChinese] = ar.ReadInt();
    page.showBroker[kLayoutEnglish] = ar.ReadInt();
  }
  page.layoutEdited = ar.ReadInt();
  page.reserved[0] = ar.ReadWord();
  page.reserved[1] = ar.ReadWord();
  // A page opened on its own takes the name of its file; one inside a
  // workspace or tab file keeps the name it holds.
  const std::string& archiveName = context.archiveFileName;
  if (!archiveName.empty() && !EndsWithNoCase(archiveName, ".wsp") && !EndsWithNoCase(archiveName, ".tab"))
    page.pageFileName = BarePageName(archiveName);
  // The name must be settled before this call, since the racing kind and mainland flag come from
  // it alone.
  ClassifyPageName(page, page.pageFileName);
  page.objects[kLayoutEnglish] = ReadGadgetObjList(ar);
  page.objects[kLayoutChinese] = ReadGadgetObjList(ar);
  // From here on the page counts as the newest version whatever was read, because
  // WriteObjectPageBody writes the fields of every version.
  page.layoutVersion = 9;
  // Object pages do not store the current flag, so it is taken from the layout of the interface
  // language. Window-gadget pages store it in their second trailer block.
  page.showBrokerCurrent = page.showBroker[LayoutOfLanguage(context.language)];
}

void WriteObjectPageBody(CArchive& ar, const CFullPage& page, const CPageFileContext& context) {
  // Fills the line that ReadObjectPageBody skips and ReadPageHeader passes over; without it each
  // text would be read one line off.
  WritePageLine(ar, "!@#$%*Fullpage");
  for (int layout : {kLayoutEnglish, kLayoutChinese}) {
    WritePageLine(ar, page.texts[layout].title);
    WritePageLine(ar, page.texts[layout].market);
    WritePageLine(ar, page.texts[layout].description);
  }
  context.baseSection(ar);
  ar.WriteDword(page.backColor[kLayoutChinese]);
  ar.WriteDword(page.backColor[kLayoutEnglish]);
  ar.WriteString(page.pageFileName);
  ar.WriteInt(page.sizePreset[kLayoutChinese]);
  ar.WriteInt(page.sizePreset[kLayoutEnglish]);
  for (int layout : {kLayoutChinese, kLayoutEnglish}) {
    ar.WriteInt(page.pageSize[layout].cx);
    ar.WriteInt(page.pageSize[layout].cy);
  }
  // Written without a version test, so the layout version stored ahead of this body has to be 8 or
  // more. A new page and any object page read here have 9.
  ar.WriteInt(page.zoomPercent);
  ar.WriteInt(page.zoomStep);
  ar.WriteInt(page.showBroker[kLayoutChinese]);
  ar.WriteInt(page.showBroker[kLayoutEnglish]);
  ar.WriteInt(page.layoutEdited);
  ar.WriteWord(page.reserved[0]);
  ar.WriteWord(page.reserved[1]);
  WriteGadgetObjList(ar, page.objects[kLayoutEnglish]);
  WriteGadgetObjList(ar, page.objects[kLayoutChinese]);
}

void ReadGadgetPageBody(CArchive& ar, CFullPage& page, const CPageFileContext& context) {
  // A provisional name, replaced below by the stored one.
  page.pageFileName = BarePageName(context.archiveFileName);
  // This has to run before baseWasLegacy is asked, as the answer concerns the block just read.
  context.baseSection(ar);
  // The old 16-bit form asks to be converted first; this program reads the
  // current form only, which leaves the old page as it was.
  if (context.baseWasLegacy && context.baseWasLegacy()) Fail(CArchiveException::kBadSchema, "full page: old page form");
  const uint16_t format = ar.ReadWord();
  ar.ReadWord();
  page.pageFileName = ReadName(ar);
  ClassifyPageName(page, page.pageFileName);
  if (format != kGadgetPageSingle && format != kGadgetPageDouble)
    Fail(CArchiveException::kBadIndex, "Incorrect full page file format. Cannot load.");
  const int shown = LayoutOfLanguage(context.language);
  page.twoLayouts = format == kGadgetPageDouble ? 1 : 0;
  page.gridStep = ar.ReadWord();
  if (page.twoLayouts) {
    page.pageRect[kLayoutEnglish] = ReadRect(ar);
    page.pageRect[kLayoutChinese] = ReadRect(ar);
    page.pageColor[kLayoutEnglish] = ar.ReadDword();
    page.pageColor[kLayoutChinese] = ar.ReadDword();
  } else {
    // One layout serves both languages.
    page.pageRect[kLayoutEnglish] = page.pageRect[kLayoutChinese] = ReadRect(ar);
    // The chained assignment reads the archive once and gives both layouts the same value.
    page.pageColor[kLayoutEnglish] = page.pageColor[kLayoutChinese] = ar.ReadDword();
  }
  page.showGrid = ar.ReadByte();
  page.gadgets[kLayoutEnglish].clear();
  page.gadgets[kLayoutChinese].clear();
  if (page.twoLayouts) {
    // Both counts stand before the first list, so they are read together; reading a list between
    // them would take its first kind word for the Chinese count.
    const uint16_t english = ReadGadgetCount(ar);
    const uint16_t chinese = ReadGadgetCount(ar);
    ReadGadgets(ar, page.gadgets[kLayoutEnglish], english, format, page, page.pageRect[shown], context);
    ReadGadgets(ar, page.gadgets[kLayoutChinese], chinese, format, page, page.pageRect[shown], context);
  } else {
    const uint16_t count = ReadGadgetCount(ar);
    ReadGadgets(ar, page.gadgets[kLayoutEnglish], count, format, page, page.pageRect[shown], context);
  }
  page.currentSymbol = ReadName(ar);
  page.textRows[kLayoutChinese] = ar.ReadInt();
  page.textRows[kLayoutEnglish] = ar.ReadInt();
  page.textColumns[kLayoutChinese] = ar.ReadInt();
  page.textColumns[kLayoutEnglish] = ar.ReadInt();
  page.zoomPercent = ar.ReadInt();
  // The trailer blocks are optional. When a tag is not found, the page keeps the texts or broker
  // flags it had.
  if (ar.ReadGuidTag(PageTrailerTag1())) {
    for (int layout : {kLayoutEnglish, kLayoutChinese}) {
      page.texts[layout].title = ReadName(ar);
      page.texts[layout].market = ReadName(ar);
      page.texts[layout].description = ReadName(ar);
    }
  }
  if (ar.ReadGuidTag(PageTrailerTag2())) {
    page.showBrokerCurrent = ar.ReadInt();
    page.showBroker[kLayoutEnglish] = ar.ReadInt();
    page.showBroker[kLayoutChinese] = ar.ReadInt();
  }
  page.layoutVersion = 0;
}

void WriteGadgetPageBody(CArchive& ar, const CFullPage& page, const CPageFileContext& context) {
  context.baseSection(ar);
  const int shown = LayoutOfLanguage(context.language);
  ar.WriteWord(page.twoLayouts ? kGadgetPageDouble : kGadgetPageSingle);
  // A fixed word that ReadGadgetPageBody reads and ignores; it must stay to keep the fields after
  // it in place.
  ar.WriteWord(1);
  ar.WriteString(page.pageFileName);
  ar.WriteWord(page.gridStep);
  if (page.twoLayouts) {
    WriteRect(ar, page.pageRect[kLayoutEnglish]);
    WriteRect(ar, page.pageRect[kLayoutChinese]);
    ar.WriteDword(page.pageColor[kLayoutEnglish]);
    ar.WriteDword(page.pageColor[kLayoutChinese]);
  } else {
    // With one layout only the shown language's rectangle and colour are stored, and reading them
    // back sets both languages to them.
    WriteRect(ar, page.pageRect[shown]);
    ar.WriteDword(page.pageColor[shown]);
  }
  ar.WriteByte(page.showGrid);
  if (page.twoLayouts) {
    ar.WriteWord(static_cast<uint16_t>(page.gadgets[kLayoutEnglish].size()));
    ar.WriteWord(static_cast<uint16_t>(page.gadgets[kLayoutChinese].size()));
    WriteGadgets(ar, page.gadgets[kLayoutEnglish]);
    WriteGadgets(ar, page.gadgets[kLayoutChinese]);
  } else {
    // A one-layout page keeps its gadgets in the English list in every language, as ShownGadgets
    // expects.
    ar.WriteWord(static_cast<uint16_t>(page.gadgets[kLayoutEnglish].size()));
    WriteGadgets(ar, page.gadgets[kLayoutEnglish]);
  }
  ar.WriteString(page.currentSymbol);
  ar.WriteInt(page.textRows[kLayoutChinese]);
  ar.WriteInt(page.textRows[kLayoutEnglish]);
  ar.WriteInt(page.textColumns[kLayoutChinese]);
  ar.WriteInt(page.textColumns[kLayoutEnglish]);
  ar.WriteInt(page.zoomPercent);
  ar.WriteGuid(PageTrailerTag1());
  for (int layout : {kLayoutEnglish, kLayoutChinese}) {
    ar.WriteString(page.texts[layout].title);
    ar.WriteString(page.texts[layout].market);
    ar.WriteString(page.texts[layout].description);
  }
  ar.WriteGuid(PageTrailerTag2());
  ar.WriteInt(page.showBrokerCurrent);
  ar.WriteInt(page.showBroker[kLayoutEnglish]);
  ar.WriteInt(page.showBroker[kLayoutChinese]);
}

void ReadPageSection(CArchive& ar, CFullPage& page, const CPageFileContext& context) {
  page.layoutVersion = ar.ReadInt();
  // A stored step of 9 becomes 5 and -9 becomes -5.
  if (ar.ReadGuidTag(PageHeadTag1())) page.fontStep = std::clamp(ar.ReadInt(), -5, 5);
  if (ar.ReadGuidTag(PageHeadTag2())) page.textExport = ar.ReadInt();
  if (page.layoutVersion >= 1)
    ReadObjectPageBody(ar, page, context);
  else
    ReadGadgetPageBody(ar, page, context);
}

void WritePageSection(CArchive& ar, const CFullPage& page, const CPageFileContext& context) {
  ar.WriteInt(page.layoutVersion);
  ar.WriteGuid(PageHeadTag1());
  ar.WriteInt(page.fontStep);
  // The block is left out for 0, which is what a fresh page holds when the reader finds no tag.
  if (page.textExport != 0) {
    ar.WriteGuid(PageHeadTag2());
    ar.WriteInt(page.textExport);
  }
  if (page.layoutVersion >= 1)
    WriteObjectPageBody(ar, page, context);
  else
    WriteGadgetPageBody(ar, page, context);
}

void ReadObjectPageFile(CArchive& ar, CFullPage& page, const CPageFileContext& context) {
  // The word is read even when it does not match, so the archive has moved on by the time this
  // throws.
  if (ar.ReadWord() != kObjectPageKind) Fail(CArchiveException::kBadClass, "full page: not an object page file");
  page.layoutVersion = ar.ReadInt();
  if (page.layoutVersion < 1) Fail(CArchiveException::kBadSchema, "full page: not an object page");
  ReadObjectPageBody(ar, page, context);
}

void ClassifyPageName(CFullPage& page, const std::string& name) {
  struct Racing {
    const char* name;
    int kind;
  };
  static constexpr Racing kRacing[] = {
      {"hkjcdouble.fpg", 1}, {"hkjcdouble2.fpg", 2}, {"hkjcdouble2a.fpg", 2},
      {"hkjc20a.fpg", 3},    {"hkjcdouble3.fpg", 4}, {"hkjc20.fpg", 5},
  };
  if (EqualNoCase(name, "mainland.fpg")) {
    page.mainland = 1;
    return;
  }
  // Set to 0 first so that a name missing from the table ends as no racing page. Whole names are
  // compared, so one with a folder in front matches nothing.
  page.racingKind = 0;
  for (const Racing& r : kRacing)
    if (EqualNoCase(name, r.name)) page.racingKind = r.kind;
}

std::string BarePageName(const std::string& name) {
  // Either slash counts, whichever comes last; a name that ends in one gives an empty result.
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

CPageTexts ReadPageHeader(const std::filesystem::path& path, int language) {
  CPageTexts out;
  const auto bytes = ReadFileBounded(path, kMaxHeaderFileBytes);
  if (!bytes) return out;
  try {
    CArchive ar(*bytes);
    // A file of fewer than two bytes goes straight to the text scan below, since ReadWord would
    // run past its end.
    if (bytes->size() >= 2 && ar.ReadWord() == kObjectPageKind) {
      ar.ReadDword();
      ReadPageLine(ar);
      out.title = ReadPageLine(ar);
      out.market = ReadPageLine(ar);
      out.description = ReadPageLine(ar);
      // The English texts come first in the file, so they are read in any case and then
      // overwritten by the three Chinese lines.
      if (language != 1) {
        out.title = ReadPageLine(ar);
        out.market = ReadPageLine(ar);
        out.description = ReadPageLine(ar);
      }
      return out;
    }
  } catch (const CArchiveException&) {
    // Returns fresh empty texts, so a file that breaks off halfway does not yield a title without
    // its description.
    return {};
  }
  // In the text form a line is known by its leading number: the first one carries market and
  // description, the second the title. The Chinese numbers are the English ones plus 1000.
  const int first = language == 1 ? 88 : 1088;
  const int second = language == 1 ? 99 : 1099;
  CLineReader reader(*bytes, kMaxPageLine);
  std::string line;
  // Returns what follows the first `word` words, trimmed. For "88 HK Blue chips" and 2 the
  // position moves to 2, then to 5, which leaves "Blue chips"; a line that ends sooner gives an
  // empty text.
  auto restFromWord = [](const std::string& text, int word) {
    size_t at = 0;
    for (int w = 0; w < word; ++w) {
      at = text.find_first_not_of(' ', at);
      if (at == std::string::npos) return std::string();
      at = text.find(' ', at);
      if (at == std::string::npos) return std::string();
    }
    std::string rest = text.substr(at);
    std::replace(rest.begin(), rest.end(), '\r', ' ');
    std::replace(rest.begin(), rest.end(), '\n', ' ');
    return std::string(Trim(rest));
  };
  for (CLineReader::Status s; (s = reader.Next(line)) != CLineReader::kEnd;) {
    // A line the reader reports as anything but a proper line is passed over without ending the
    // scan.
    if (s != CLineReader::kLine) continue;
    std::istringstream in(line);
    int number = 0;
    std::string second_word;
    if (!(in >> number)) continue;
    if (number == first) {
      in >> second_word;
      out.market = second_word;
      out.description = restFromWord(line, 2);
    } else if (number == second) {
      out.title = restFromWord(line, 2);
    }
    // Stops once all three texts are found; until then a later line with the same number replaces
    // the earlier one.
    if (!out.title.empty() && !out.market.empty() && !out.description.empty()) break;
  }
  return out;
}

std::vector<std::string> FindRelatedPages(const std::filesystem::path& folder, const std::string& ownFile,
                                          const std::string& description, int language) {
  std::vector<std::string> found;
  std::error_code error;
  std::vector<std::filesystem::path> files;
  // The error code keeps a missing or unreadable folder from throwing; the loop then ends with the
  // files found so far.
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!EndsWithNoCase(name, ".fpg") || EqualNoCase(name, ownFile)) continue;
    if (!it->is_regular_file(error)) continue;
    files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting by path gives the list a stable order.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    const CPageTexts header = ReadPageHeader(path, language);
    // An empty description matches nothing, otherwise all pages without one would count as
    // related.
    if (!header.description.empty() && EqualNoCase(header.description, description))
      found.push_back(header.title + "~" + path.filename().string());
  }
  return found;
}
