/*
 * Turns the text form of a page into window gadgets. ReadTextPage tells the form from the first
 * line, sets screen size, colour and rectangle of the layouts from the header, and feeds the
 * remaining lines to CTextPageReader::Record, which fills the page texts or makes a new gadget.
 * ScanTextRecord reads a line against a format string and stops at the first missing field, so its
 * count tells which fields are present. Headers must be read before records, because gadgets take
 * over the layout's rectangle and row counts. Gadget order matters too: a symbol finds its master
 * only among gadgets already in the list.
 */
#include "pages/fullpage/text_page.h"

#include <algorithm>
#include <array>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/symbol_gadget.h"
#include "platform/format.h"
#include "platform/trim.h"

namespace {

// The index is the colour code used in the file, so the order must stay as it is. A COLORREF holds
// red in its low byte: code 12, 0x0000FF, is red.
constexpr std::array<GadgetColor, 35> kTextColors = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x8000FF, 0x008080, 0xC0C0C0, 0x808080,
    0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x004080, 0x0080FF,
    0x005EBB, 0x800080, 0xFF0080, 0xFF8080, 0xC08080, 0xC08000, 0xADAD5A, 0x408080, 0x5B5B00,
    0x828282, 0x5B5B5B, 0xA0D2FF, 0xFFFFD7, 0xDDFFFF, 0xE1EBFF, 0xFFECDA, 0xF2FFE8};

constexpr size_t kTextPageLineBytes = 255;

// Reads a record's fields in turn as the C library's scanner does: a number
// is an optional sign and digits after white space (wrapping to its width),
// a word runs to the next white space; the first field that is not there
// ends the record.
class CTextRecordScanner {
 public:
  explicit CTextRecordScanner(std::string_view line) : m_line(line) {}

  // The number ends at the first character that is not a digit, and the next field starts right
  // there: "12abc" gives 12 and then the word "abc". On failure `value` is left as it was.
  bool Number(uint64_t& value, int bits) {
    if (m_failed) return false;
    SkipSpace();
    size_t i = m_pos;
    bool negative = false;
    if (i < m_line.size() && (m_line[i] == '+' || m_line[i] == '-')) negative = m_line[i++] == '-';
    if (i >= m_line.size() || !IsDigit(m_line[i])) return Fail();
    uint64_t v = 0;
    for (; i < m_line.size() && IsDigit(m_line[i]); ++i) v = v * 10 + static_cast<uint64_t>(m_line[i] - '0');
    // This is two's complement negation, so "-1" read at 16 bits becomes 65535.
    if (negative) v = ~v + 1;
    // The full width is handled apart because shifting a 64-bit value by 64 is undefined.
    value = bits >= 64 ? v : v & ((uint64_t{1} << bits) - 1);
    m_pos = i;
    ++m_count;
    return true;
  }
  bool Word(std::string& word) {
    if (m_failed) return false;
    SkipSpace();
    const size_t start = m_pos;
    while (m_pos < m_line.size() && !IsCSpace(m_line[m_pos])) ++m_pos;
    if (m_pos == start) return Fail();
    word.assign(m_line.substr(start, m_pos - start));
    ++m_count;
    return true;
  }
  int Count() const { return m_count; }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  void SkipSpace() {
    while (m_pos < m_line.size() && IsCSpace(m_line[m_pos])) ++m_pos;
  }
  bool Fail() {
    // The failure sticks: later calls return false at once, so Count stays at the number of fields
    // read before the gap.
    m_failed = true;
    return false;
  }

  std::string_view m_line;
  size_t m_pos = 0;
  int m_count = 0;
  bool m_failed = false;
};

// The fields of one record as its format lists them: 'u' 32-bit, 'h'
// 16-bit, 'l' long, 's' word.
struct CTextRecordFields {
  // A field is stored under its position in the format, in one array or the other. With "uhhhhhss"
  // the first word is words[6], and numbers[6] stays 0.
  std::array<uint64_t, 20> numbers{};
  std::array<std::string, 20> words;
  int count = 0;
};

// Fields that were not reached keep 0 or an empty string, so `count` is the only way to tell a
// missing number from a 0 in the file. The loop stops at the arrays' 20 entries even if the format
// is longer.
CTextRecordFields ScanTextRecord(std::string_view line, std::string_view format) {
  CTextRecordFields fields;
  CTextRecordScanner scanner(line);
  for (size_t i = 0; i < format.size() && i < fields.numbers.size(); ++i) {
    const char kind = format[i];
    const bool ok = kind == 's' ? scanner.Word(fields.words[i])
                                : scanner.Number(fields.numbers[i], kind == 'h' ? 16 : (kind == 'l' ? 64 : 32));
    if (!ok) break;
  }
  fields.count = scanner.Count();
  return fields;
}

// Words are split at white space, so a record cannot hold an empty one; a word of underscores
// alone reads as empty here. Underscores inside the text stay: "AB_C__" gives "AB_C".
std::string WithoutUnderscores(std::string text) {
  while (!text.empty() && text.back() == '_') text.pop_back();
  return text;
}

// The rest of the line from its `n`th word on (counted from 1), trimmed.
std::string TextFromWord(std::string_view line, int n) {
  size_t pos = 0;
  for (int word = 1;; ++word) {
    while (pos < line.size() && IsCSpace(line[pos])) ++pos;
    // The line has fewer than `n` words, so the result is empty; WordAt then gives an empty word
    // as well.
    if (pos >= line.size()) return {};
    if (word == n) return std::string(Trim(line.substr(pos)));
    while (pos < line.size() && !IsCSpace(line[pos])) ++pos;
  }
}

std::string WordAt(std::string_view line, int n) {
  const std::string rest = TextFromWord(line, n);
  size_t end = 0;
  while (end < rest.size() && !IsCSpace(rest[end])) ++end;
  return rest.substr(0, end);
}

struct CTextHeader {
  bool ok = false;
  GadgetColor color = 0;
  CTextScreen screen;
};

CTextHeader ReadTextHeader(std::string_view line, std::string_view marker) {
  CTextHeader header;
  if (line.substr(0, marker.size()) != marker) return header;
  const CTextRecordFields fields = ScanTextRecord(line.substr(marker.size()), "hhhhhhhhhhhh");
  // Twelve numbers are looked for but nine are enough. The last two are the custom rows and
  // columns; left out, they are 0, which matters just for modes 8 and 99, where TextScreenOfMode
  // raises them to 1.
  if (fields.count < 9) return header;
  header.ok = true;
  header.color = TextColorFromCode(static_cast<uint16_t>(fields.numbers[2]));
  header.screen = TextScreenOfMode(static_cast<unsigned>(fields.numbers[0]), static_cast<unsigned>(fields.numbers[10]),
                                   static_cast<unsigned>(fields.numbers[11]));
  return header;
}

// Sets the four per-layout fields together so that the pixel rectangle agrees with the grid: 25
// rows of 80 columns give a page 800 wide and 575 high.
void SetLayoutOfHeader(CFullPage& page, int layout, const CTextHeader& header) {
  page.pageColor[layout] = header.color;
  page.textRows[layout] = header.screen.rows;
  page.textColumns[layout] = header.screen.columns;
  page.pageRect[layout] = {0, 0, header.screen.columns * kTextCellWidth, header.screen.rows * kTextCellHeight};
}

LogFont TextPageFont() {
  LogFont font = ZeroGadgetFont();
  // A positive lfHeight asks Windows for a font by its cell height, line spacing included, which
  // matches the row height of the grid.
  font.lfHeight = kTextCellHeight;
  font.lfWidth = kTextCellWidth;
  font.lfCharSet = 0;
  font.SetFaceName("Courier New");
  return font;
}

// Holds references to the page and the context, so both must outlive the reader. The page's header
// fields must be set before the first Record call.
class CTextPageReader {
 public:
  CTextPageReader(CFullPage& page, const CTextPageContext& context, bool twoLayouts)
      : m_page(page), m_context(context), m_two(twoLayouts) {}

  void Record(std::string_view line);

 private:
  void HeaderRecord(unsigned number, std::string_view line);
  void GadgetRecord(std::string_view line, const CTextRecordFields& common);
  void Place(CGadgetProperties& gadget, const CTextRecordFields& fields, unsigned row, int rowCount);
  void SetItem(CGadgetProperties& gadget, const CTextRecordFields& f);
  void SetSymbol(CSymbolGadget& gadget, const CTextRecordFields& f, const CWindowGadgetList& list);

  CFullPage& m_page;
  const CTextPageContext& m_context;
  bool m_two;
};

void CTextPageReader::Record(std::string_view line) {
  // The length counts the line feed, if there is one. Shorter lines, such as blank ones, are
  // passed over without being scanned.
  if (line.size() < (m_two ? 10u : 5u)) return;
  const CTextRecordFields common = ScanTextRecord(line, "uhhhhh");
  // A line that does not start with a number is no record and is skipped.
  if (common.count < 1) return;
  const auto number = static_cast<unsigned>(common.numbers[0]);
  switch (number) {
    case 88:
    case 1088:
    case 99:
    case 1099: HeaderRecord(number, line); return;
    case 0:
    case 1:
    case 2: GadgetRecord(line, common); return;
    case 6:
      if (m_two) GadgetRecord(line, common);
      return;
    default: return;
  }
}

void CTextPageReader::HeaderRecord(unsigned number, std::string_view line) {
  // Numbers from 1000 on carry the Chinese texts: 1088 is the Chinese counterpart of 88, and 1099
  // of 99.
  CPageTexts& texts = m_page.texts[number >= 1000 ? kLayoutChinese : kLayoutEnglish];
  if (number % 1000 == 88) {
    texts.market = WordAt(line, 2);
    texts.description = TextFromWord(line, 3);
  } else {
    // One layout keeps the title's first word, two layouts the whole rest.
    texts.title = m_two ? TextFromWord(line, 3) : WordAt(line, 3);
  }
}

void CTextPageReader::GadgetRecord(std::string_view line, const CTextRecordFields& common) {
  const auto kind = static_cast<unsigned>(common.numbers[0]);
  unsigned row = static_cast<unsigned>(common.numbers[1]);
  // Two layouts: rows from 1000 on belong to the Chinese one.
  int layout = kLayoutEnglish;
  // Row 1005 becomes row 5 of the Chinese layout. With one layout the number is left alone and the
  // gadget goes to the English list.
  if (m_two && common.count >= 2 && row >= 1000) {
    layout = kLayoutChinese;
    row -= 1000;
  }
  CWindowGadgetList& list = m_page.gadgets[layout];
  std::unique_ptr<CGadgetProperties> gadget;
  CTextRecordFields fields;
  // The number of fields a record needs before its values are used. A shorter record still adds
  // its gadget to the list, with font and page rows but without cell, colours or rectangle.
  size_t minimum = 6;
  switch (kind) {
    case 0:
      gadget = CreateWindowGadget(kWindowGadgetSymbol);
      fields = ScanTextRecord(line, "uhhhhhuussssuhhhs");
      minimum = m_two ? 13 : 12;
      break;
    case 1:
      gadget = std::make_unique<CItemGadget>();
      fields = ScanTextRecord(line, m_two ? "uhhhhhuulhhsuuuusss" : "uhhhhhuulhhsuuuu");
      minimum = 12;
      break;
    case 2:
      gadget = CreateWindowGadget(kWindowGadgetText);
      fields = ScanTextRecord(line, "uhhhhh");
      break;
    default:
      gadget = CreateWindowGadget(kWindowGadgetColor);
      fields = ScanTextRecord(line, "uhhhhhss");
      break;
  }
  gadget->SetOwnerView(m_context.host);
  gadget->SetReferenceRect(m_page.pageRect[layout]);
  gadget->SetLiveFlag(!m_context.editMode);
  int rowCount = 0;
  if (static_cast<size_t>(fields.count) >= minimum) {
    gadget->SetTextCell(static_cast<int>(row), static_cast<int>(fields.numbers[2]),
                        static_cast<int>(fields.numbers[3]));
    gadget->SetIntProperty("ForegroundColor", TextColorFromCode(static_cast<uint16_t>(fields.numbers[4])));
    gadget->SetIntProperty("BackgroundColor", TextColorFromCode(static_cast<uint16_t>(fields.numbers[5])));
    switch (kind) {
      // The cast relies on CreateWindowGadget making a CSymbolGadget for kWindowGadgetSymbol. The
      // list is passed before this gadget joins it, so a symbol cannot be found as its own master.
      case 0: SetSymbol(static_cast<CSymbolGadget&>(*gadget), fields, list); break;
      case 1:
        SetItem(*gadget, fields);
        // Field 15 is the same number SetItem stores as NumOfRow; here it makes the item's
        // rectangle taller.
        if (fields.count >= 16) rowCount = static_cast<int>(fields.numbers[15]);
        break;
      case 2:
        if (row != 0 && static_cast<int>(row) < m_page.textRows[layout]) {
          // The label is the last `width` characters of the record line, blanks included, not a
          // scanned word, so text with spaces stays whole. The line feed is dropped first or it
          // would take up one of those characters. A line shorter than the width is taken
          // complete.
          std::string_view text = line;
          if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
          const size_t width = static_cast<size_t>(fields.numbers[3]);
          gadget->SetLabel(std::string(width >= text.size() ? text : text.substr(text.size() - width)));
        }
        break;
      default:
        if (fields.count >= 7) gadget->SetName(WithoutUnderscores(fields.words[6]));
        if (fields.count >= 8) gadget->SetValue(WithoutUnderscores(fields.words[7]));
        break;
    }
    Place(*gadget, fields, row, rowCount);
  }
  gadget->SetStoredFont(TextPageFont());
  gadget->SetPageRows(m_page.textRows[kLayoutEnglish], m_page.textRows[kLayoutChinese]);
  // The gadget is appended after it is set up, so a symbol read later can find it as its master
  // with the action symbol already settled.
  list.push_back(std::move(gadget));
}

// Cells count from 1. With no frame border, row 3, column 5 and width 8 give left 40, top 46,
// right 120 and bottom 69; a row count of 2 moves the bottom to 92. The border shifts all four
// sides alike.
void CTextPageReader::Place(CGadgetProperties& gadget, const CTextRecordFields& fields, unsigned row, int rowCount) {
  const int b = m_context.frameBorder;
  const int r = static_cast<int>(row);
  const int c = static_cast<int>(fields.numbers[2]);
  const int w = static_cast<int>(fields.numbers[3]);
  CGadgetRect rect;
  rect.left = b + (c - 1) * kTextCellWidth;
  rect.top = b + (r - 1) * kTextCellHeight;
  rect.right = rect.left + w * kTextCellWidth;
  rect.bottom = b + (rowCount >= 1 ? r + rowCount - 1 : r) * kTextCellHeight;
  gadget.SetDesignRect(rect);
}

void CTextPageReader::SetItem(CGadgetProperties& gadget, const CTextRecordFields& f) {
  const uint64_t justify = f.numbers[6];
  // The file's codes differ from the stored ones: 2 becomes 6, 3 becomes 2, and other values
  // become 0.
  gadget.SetIntProperty("Justify", justify == 2 ? 6 : (justify == 3 ? 2 : 0));
  static constexpr std::string_view kKinds = "L+PHO";
  const uint64_t kind = f.numbers[7];
  // One-layout files know just the first three letters. Kind 2 with number 15 gives "P15"; kind 3
  // gives "H15" with two layouts and an empty type with one.
  const size_t kinds = m_two ? 5 : 3;
  gadget.SetProperty("UnifiedType",
                     kind < kinds ? std::string(1, kKinds[kind]) + std::to_string(f.numbers[8]) : std::string());
  gadget.SetIntProperty("UpDateFgColor", TextColorFromCode(static_cast<uint16_t>(f.numbers[9])));
  gadget.SetIntProperty("UpDateBgColor", TextColorFromCode(static_cast<uint16_t>(f.numbers[10])));
  gadget.SetProperty("ControllingSymbol", WithoutUnderscores(f.words[11]));
  static constexpr const char* kTail[] = {"BrokerItem", "Linked", "ComputeID", "NumOfRow"};
  // Field 12 goes to the first name and field 15 to the last. The loop stops at the fields
  // present, so a property whose field is missing is not set.
  for (int i = 0; i < 4 && 12 + i < f.count; ++i)
    gadget.SetIntProperty(kTail[i], static_cast<long>(static_cast<uint32_t>(f.numbers[12 + i])));
  for (int i = 16; i < f.count && i < 19; ++i) gadget.SetProperty("ColorIndicater", WithoutUnderscores(f.words[i]));
  gadget.SetIntProperty("ShowBorder", 0);
  // The cell's width in characters is the width its value is laid out in.
  if (auto* item = dynamic_cast<CItemGadget*>(&gadget)) item->SetDisplayWidth(static_cast<int>(f.numbers[3]));
}

// The order of steps matters: AutoFullPage is set before it decides the action symbol, and the
// action symbol and mask are set before the value is worked out from them.
void CTextPageReader::SetSymbol(CSymbolGadget& gadget, const CTextRecordFields& f, const CWindowGadgetList& list) {
  std::array<std::string, 20> words;
  for (size_t i = 0; i < words.size(); ++i) words[i] = WithoutUnderscores(f.words[i]);
  const uint64_t hide = f.numbers[6];
  gadget.SetIntProperty("HideSymbol", static_cast<long>(static_cast<uint32_t>(hide)));
  gadget.SetIntProperty("InputType", f.numbers[7] == 1 ? CEntryGadget::kInputAlphabetic : CEntryGadget::kInputNumeric);
  gadget.SetName(words[8]);
  gadget.SetProperty("MasterSymbol", words[11]);
  if (f.count >= 15) gadget.SetIntProperty("MaxNumber", static_cast<long>(f.numbers[14]));
  if (f.count >= 16) gadget.SetIntProperty("AutoFullPage", static_cast<long>(f.numbers[15]));
  if (f.count >= 17) gadget.SetProperty("ExFullPage", words[16]);
  gadget.SetIntProperty("AutoRun", 1);
  // On a page that takes a start symbol, the context's symbol replaces the one in the record. An
  // empty start symbol leaves the record's own in force.
  const bool startHere = gadget.GetIntProperty("AutoFullPage") != 0 && !m_context.startSymbol.empty();
  gadget.SetProperty("ActionSymbol", startHere ? m_context.startSymbol : words[10]);
  if (f.count >= 13 && f.numbers[12] != 0) {
    gadget.SetIntProperty("AutoFutureSym", 1);
    gadget.SetIntProperty("AutoMaxRepeat", static_cast<long>(f.numbers[13]));
  }
  // A symbol that is visible or names a master takes its mask from field 9. A hidden one without a
  // master uses its action symbol field as the mask.
  gadget.SetProperty("ActionMask", !words[11].empty() || hide == 0 ? words[9] : words[10]);

  // A gadget that follows a master takes the master's action symbol.
  std::string master;
  const CGadgetProperties* masterGadget = nullptr;
  // Only a visible symbol looks for its master, and only among gadgets of the same layout that
  // came earlier in the file. The first one with the name is taken.
  if (!words[11].empty() && hide == 0)
    for (const auto& other : list)
      if (other->GetProperty("Name") == words[11]) {
        masterGadget = other.get();
        break;
      }
  if (masterGadget) master = masterGadget->GetProperty("ActionSymbol");
  // The entry is filled from the gadget's properties rather than the raw fields, so it sees the
  // start symbol and the chosen mask.
  CSymbolEntry entry;
  entry.mask = gadget.GetProperty("ActionMask");
  entry.actionSymbol = gadget.GetProperty("ActionSymbol");
  entry.autoFuture = gadget.GetIntProperty("AutoFutureSym") != 0;
  entry.hideSymbol = static_cast<int>(gadget.GetIntProperty("HideSymbol"));
  // A hidden symbol shows the record's action symbol as its value; a visible one gets the part
  // ExtractMaskedSymbol finds. A null master means that none was found, which differs from a
  // master with an empty symbol.
  gadget.SetValue(hide != 0 ? words[10]
                            : ExtractMaskedSymbol(EEntryForm::kGadget, entry, masterGadget ? &master : nullptr));
  // With two layouts an empty value ends here, and the action symbol stays as set above. With one
  // layout the mask is applied even to an empty value.
  if (m_two && gadget.GetProperty("Value").empty()) return;
  entry.value = gadget.GetProperty("Value");
  ApplyActionMask(EEntryForm::kGadget, entry, {}, false, masterGadget ? &master : nullptr, m_context.date);
  // The action symbol and retry count are copied back from the entry after ApplyActionMask has
  // run, so they must not be read before that call.
  gadget.SetProperty("ActionSymbol", entry.actionSymbol);
  gadget.m_retries = static_cast<uint16_t>(entry.retries);
}

}  // namespace

GadgetColor TextColorFromCode(uint16_t code) { return code < kTextColors.size() ? kTextColors[code] : 0; }

CTextScreen TextScreenOfMode(unsigned mode, unsigned customRows, unsigned customColumns) {
  switch (mode) {
    case 0: return {25, 80};
    case 1: return {43, 80};
    case 2: return {50, 80};
    case 3: return {25, 40};
    case 4: return {43, 40};
    case 5: return {50, 40};
    case 6: return {50, 100};
    case 7: return {50, 160};
    case 8:
    case 99: {
      // A size from the file never makes an empty or a huge page.
      auto bounded = [](unsigned v) { return static_cast<int>(std::clamp(v, 1u, unsigned{kMaxTextScreenSide})); };
      return {bounded(customRows), bounded(customColumns)};
    }
    case 9: return {53, 80};
    case 10: return {63, 80};
    case 11: return {70, 90};
    case 12: return {30, 100};
    // An unknown mode gets the same screen as mode 0.
    default: return {25, 80};
  }
}

int ZoomPercentOfPageName(const std::string& name, int language) {
  // The page name is compared without regard to case, and only this page's zoom depends on the
  // language.
  if (GadgetEqualNoCase(BarePageName(name), "hkexs.fpg")) return language == 1 ? 80 : 90;
  return 110;
}

ETextPageForm TextPageFormOf(std::string_view firstLine) {
  // The markers differ in one character, '&' against '^', so a line cannot match both and the
  // order of the tests is free. A line shorter than the marker does not match.
  if (firstLine.substr(0, kTwoLayoutTextPageMarker.size()) == kTwoLayoutTextPageMarker)
    return ETextPageForm::kTwoLayouts;
  if (firstLine.substr(0, kTextPageMarker.size()) == kTextPageMarker) return ETextPageForm::kSingle;
  return ETextPageForm::kNone;
}

bool NextTextPageLine(std::string_view bytes, size_t& pos, std::string& line) {
  if (pos >= bytes.size()) return false;
  // A 300-byte line comes back as 255 bytes and then 45. As `pos` is below the size here, each
  // successful call moves it on by at least one byte, so loops over the lines end.
  const size_t limit = std::min(bytes.size(), pos + kTextPageLineBytes);
  size_t end = pos;
  while (end < limit && bytes[end] != '\n') ++end;
  if (end < limit) ++end;  // the line feed belongs to the line
  line.assign(bytes.substr(pos, end - pos));
  pos = end;
  // Files written with CR LF read as in text mode.
  if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') line.erase(line.size() - 2, 1);
  return true;
}

bool ReadTextPage(std::string_view bytes, const std::string& fileName, CFullPage& page,
                  const CTextPageContext& context) {
  size_t pos = 0;
  std::string line;
  // For empty input `line` stays empty, which has no marker, so the result needs no check.
  NextTextPageLine(bytes, pos, line);
  const ETextPageForm form = TextPageFormOf(line);
  if (form == ETextPageForm::kNone) return false;
  // From here on the page is changed, so a false for a short header leaves it with a new name,
  // zoom and layout flag. A first line without a marker leaves it untouched.
  page.layoutVersion = 0;
  page.pageFileName = BarePageName(fileName);
  ClassifyPageName(page, page.pageFileName);
  page.zoomPercent = ZoomPercentOfPageName(page.pageFileName, context.language);
  const bool two = form == ETextPageForm::kTwoLayouts;
  page.twoLayouts = two ? 1 : 0;
  const CTextHeader english = ReadTextHeader(line, two ? kTwoLayoutTextPageMarker : kTextPageMarker);
  if (!two) {
    page.gadgets[kLayoutEnglish].clear();
    page.gadgets[kLayoutChinese].clear();
  }
  if (!english.ok) return false;
  if (two) {
    SetLayoutOfHeader(page, kLayoutEnglish, english);
    // The second line is taken as the Chinese header. If it is not a usable one, the Chinese
    // layout keeps the size, colour and gadgets the page had before.
    if (NextTextPageLine(bytes, pos, line)) {
      const CTextHeader chinese = ReadTextHeader(line, kTwoLayoutTextPageMarker);
      if (chinese.ok) {
        SetLayoutOfHeader(page, kLayoutChinese, chinese);
        page.gadgets[kLayoutChinese].clear();
      }
    }
  } else {
    SetLayoutOfHeader(page, kLayoutEnglish, english);
    // The single header serves both layouts, so either language finds a grid, although the gadgets
    // go to the English list alone.
    SetLayoutOfHeader(page, kLayoutChinese, english);
    page.gridStep = static_cast<uint16_t>(english.screen.rows);
  }
  CTextPageReader reader(page, context, two);
  while (NextTextPageLine(bytes, pos, line)) reader.Record(line);
  return true;
}
