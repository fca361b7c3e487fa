#include "object_pages.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "archive_writer.h"
#include "text.h"

namespace qs {
namespace {

constexpr std::uint16_t kObjectPageKind = 12040;
constexpr std::uint32_t kBodyVersion = 9;
constexpr std::uint16_t kViewBlockVersion = 3;

struct Rect {
  std::int32_t left, top, right, bottom;
};

// COLORREF values, 0x00BBGGRR.
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF, kYellow = 0x00FFFF, kGreen = 0x00FF00, kGrey = 0xC0C0C0,
                        kNavy = 0x800000;

// One layout object: the base part every kind writes first.
struct Object {
  Object(const char* kind, Rect at) : className(kind), rect(at) {}
  const char* className;
  Rect rect;
  std::uint32_t background = kBlack, foreground = kGrey, label = kWhite;
  std::int32_t fontHeight = -16;
  bool italic = false;
  std::string name, caption, text;
  // Symbol object: the code it starts on. Item object: the symbol object it
  // follows, its field ("L133") and its alignment (3 right).
  std::string actionSymbol, controlSymbol, itemCode;
  std::int32_t align = 0;
};

void WriteFont(ArchiveWriter& ar, std::int32_t height, bool italic) {
  ar.Int(height);
  ar.Int(0);  // width
  ar.Int(0);  // escapement
  ar.Int(0);  // orientation
  ar.Int(400);
  const unsigned char bytes[] = {static_cast<unsigned char>(italic ? 1 : 0), 0, 0, 1, 4, 0, 2, 0x22};
  ar.Bytes(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
  std::string face = "Arial";
  face.resize(32, '\0');
  ar.Bytes(face);
}

void WriteBase(ArchiveWriter& ar, const Object& o) {
  ar.Int(o.rect.left);
  ar.Int(o.rect.top);
  ar.Int(o.rect.right);
  ar.Int(o.rect.bottom);
  ar.Word(0);  // a box
  ar.Dword(o.background);
  ar.Dword(o.foreground);
  ar.Dword(o.label);
  WriteFont(ar, o.fontHeight, o.italic);
  ar.String(o.name);
  ar.String(o.caption);
  ar.String(o.text);
  ar.Int(1);  // border width
  ar.Guid("D8656C0C-49F5-434E-B441-0F16F12D5E3D");
  ar.Int(0);  // shown
}

// The settings block of an embedded chart, as a new view object has them.
void WriteChartBlock(ArchiveWriter& ar) {
  ar.Int(1);
  ar.Int(1);
  ar.Int(0);
  for (std::uint16_t v : {19, 41, 1, 0, 27}) ar.Word(v);
  for (int i = 0; i < 10; ++i) ar.Word(23);
  for (int i = 0; i < 5; ++i) {
    ar.Word(2);
    ar.Word(5);
  }
  for (int i = 0; i < 5; ++i) ar.Word(1);
  for (std::uint16_t v : {0, 23, 23, 0}) ar.Word(v);
  ar.Zeros(4);
  for (std::int32_t v : {2000, 1, 1, 0, 0, 0}) ar.Int(v);  // a time key the chart does not read
  ar.Word(300);                                            // tick number
  ar.Zeros(2);
  for (std::int32_t v : {0, 1, 0, 23}) ar.Int(v);
  ar.Word(1);
  ar.Zeros(2);
  ar.Int(2);
  ar.Int(19);
  ar.Word(1);
  ar.Zeros(2);
  for (std::int32_t v : {2, 1, 1}) ar.Int(v);
  ar.Word(11);
  ar.Zeros(2);
  ar.Int(5);
  ar.Int(1);
}

void WriteObject(ArchiveWriter& ar, const Object& o) {
  ar.ObjectTag(o.className);
  WriteBase(ar, o);
  const std::string_view kind = o.className;
  if (kind == "CGadgetSymbolObj") {
    ar.Zeros(16);  // reserved
    ar.Int(0);     // auto future symbol
    ar.Int(1);     // auto run
    ar.Int(0);     // shown
    ar.Int(0);     // repeat
    ar.Int(0);     // alphabetic
    ar.Int(0);     // auto page
    ar.String("*");
    ar.String(o.actionSymbol);
    ar.String("");  // master symbol
  } else if (kind == "CGadgetItemObj") {
    ar.Int(0);  // one line
    ar.String(o.controlSymbol);
    ar.Int(o.align);
    ar.String(o.itemCode);
    ar.Int(0);  // a plain value
    ar.Guid("82723665-73CB-4021-BF60-06299C7B0024");
    ar.Int(0);  // no history
    ar.String("");
    ar.Int(0);
  } else if (kind == "CGadgetViewObj") {
    ar.Word(0);  // a chart
    ar.String(o.controlSymbol);
    ar.String(o.actionSymbol);  // its default symbol
    WriteChartBlock(ar);
    ar.Guid("CD66A4E2-27F2-4C41-A169-D06CBF694364");
    ar.String("button");
    ar.Int(0);
    ar.Guid("8DD3FCEE-EDE4-4F82-BF9A-1A850743EA4C");
    ar.Int(1);
  }
}

// The quote of one Hong Kong stock: its entry, the captions and values of
// its main fields, and its chart beside them.
std::vector<Object> QuoteLayout(const std::string& code, bool chinese) {
  std::vector<Object> out;
  auto caption = [&](Rect r, std::string text) {
    Object o{"CGadgetStaticObj", r};
    o.background = kNavy;
    o.label = kWhite;
    o.caption = std::move(text);
    out.push_back(std::move(o));
  };
  caption({8, 8, 120, 32}, chinese ? FromHex("A54EB8B9") : "Code");
  Object entry{"CGadgetSymbolObj", {124, 8, 220, 32}};
  entry.name = "Entry";
  entry.label = kYellow;
  entry.actionSymbol = code;
  entry.text = code;
  out.push_back(std::move(entry));
  Object name{"CGadgetItemObj", {226, 8, 460, 32}};
  name.name = "Name";
  name.controlSymbol = "Entry";
  name.itemCode = "L142";
  name.label = kWhite;
  out.push_back(std::move(name));
  const struct {
    const char* english;
    const char* chinese;  // Big5 as hex
    const char* code;
  } fields[] = {{"Last", "A6A8A5E6", "L133"},      {"Change", "A4C9B65E", "L140"}, {"Change %", "A4C9B65E25", "L139"},
                {"Bid", "B652A44A", "L129"},       {"Ask", "BDE6A558", "L130"},    {"High", "B3CCB0AA", "L144"},
                {"Low", "B3CCA743", "L145"},       {"Open", "B67DBD4C", "L154"},   {"Prev. Close", "AB65A6AC", "L153"},
                {"Volume", "A6A8A5E6B671", "L147"}};
  int y = 44;
  for (const auto& f : fields) {
    caption({8, y, 120, y + 24}, chinese ? FromHex(f.chinese) : f.english);
    Object item{"CGadgetItemObj", {124, y, 300, y + 24}};
    item.name = std::string("Item") + f.code;
    item.controlSymbol = "Entry";
    item.itemCode = f.code;
    item.align = 3;
    item.label = kGreen;
    out.push_back(std::move(item));
    y += 28;
  }
  Object chart{"CGadgetViewObj", {320, 44, 1000, 590}};
  chart.name = "Chart";
  chart.fontHeight = -30;
  chart.italic = true;
  chart.background = kBlack;
  chart.controlSymbol = "Entry";
  chart.actionSymbol = code;
  out.push_back(std::move(chart));
  return out;
}

// The page after its body version: the header lines, the base view block,
// the page's values and both layouts. `name` is the page file name it
// keeps ("" takes its file's).
void WriteObjectPageBody(ArchiveWriter& ar, const std::string (&english)[3], const std::string (&chinese)[3],
                         const std::string& name, const std::vector<Object>& en, const std::vector<Object>& zh) {
  ar.Line("!@#$%*Fullpage");
  for (int i = 0; i < 3; ++i) ar.Line(english[i]);
  for (int i = 0; i < 3; ++i) ar.Line(chinese[i]);
  // The base view block: no layout text, fitted to the window, no ratios,
  // the symbol not locked.
  ar.Word(kViewBlockVersion);
  ar.Guid("876E08D7-0565-479E-AD7E-4C85A7A30654");
  ar.String("");
  ar.Word(0);
  ar.Guid("88D78D13-2B3F-40C7-94E6-C46FB38EE766");
  ar.Double(-1.0);
  ar.Double(-1.0);
  ar.Guid("2102A7CF-506C-46F9-AF8D-2F58D9297209");
  ar.Int(0);
  ar.Dword(kBlack);  // Chinese background
  ar.Dword(kBlack);  // English background
  ar.String(name);
  ar.Int(0);  // whole page (1024 x 768), both layouts
  ar.Int(0);
  for (int layout = 0; layout < 2; ++layout) {
    ar.Int(1016);
    ar.Int(602);
  }
  ar.Int(100);  // zoom percent
  ar.Int(0);    // zoom step
  ar.Int(1);    // broker names at start, Chinese
  ar.Int(1);    // and English
  ar.Int(1);    // the Chinese layout was edited last
  ar.Word(1);   // reserved
  ar.Word(0);
  for (const std::vector<Object>* list : {&en, &zh}) {
    ar.Count(list->size());
    for (const Object& o : *list) WriteObject(ar, o);
  }
}

std::string ObjectPage(const std::string (&english)[3], const std::string (&chinese)[3], const std::vector<Object>& en,
                       const std::vector<Object>& zh) {
  ArchiveWriter ar;
  ar.Word(kObjectPageKind);
  ar.Dword(kBodyVersion);
  WriteObjectPageBody(ar, english, chinese, "", en, zh);
  return ar.Take();
}

// The share of the warrant layout: its entry and the captions and values of
// its main fields, whose last price the linked monitor takes as the
// warrants' reference.
std::vector<Object> WarrantLayout(const std::string& share, bool chinese) {
  std::vector<Object> out;
  Object title{"CGadgetStaticObj", {8, 8, 460, 32}};
  title.background = kNavy;
  title.caption = chinese ? FromHex("BB7BAAD1C3D2") : "Warrants of the share";  // 認股證
  out.push_back(std::move(title));
  Object entry{"CGadgetSymbolObj", {8, 40, 120, 64}};
  entry.name = "Entry";
  entry.label = kYellow;
  entry.actionSymbol = share;
  entry.text = share;
  out.push_back(std::move(entry));
  Object name{"CGadgetItemObj", {126, 40, 460, 64}};
  name.name = "Name";
  name.controlSymbol = "Entry";
  name.itemCode = "L142";
  out.push_back(std::move(name));
  const struct {
    const char* english;
    const char* chinese;  // Big5 as hex
    const char* code;
  } fields[] = {{"Last", "A6A8A5E6", "L133"}, {"Change", "A4C9B65E", "L140"}, {"Bid", "B652A44A", "L129"},
                {"Ask", "BDE6A558", "L130"},  {"High", "B3CCB0AA", "L144"},   {"Low", "B3CCA743", "L145"}};
  int y = 72;
  for (const auto& f : fields) {
    Object caption{"CGadgetStaticObj", {8, y, 120, y + 24}};
    caption.background = kNavy;
    caption.caption = chinese ? FromHex(f.chinese) : f.english;
    out.push_back(std::move(caption));
    Object item{"CGadgetItemObj", {126, y, 300, y + 24}};
    item.name = std::string("Item") + f.code;
    item.controlSymbol = "Entry";
    item.itemCode = f.code;
    item.align = 3;
    item.label = kGreen;
    out.push_back(std::move(item));
    y += 28;
  }
  return out;
}

}  // namespace

std::map<std::string, std::string> MakeObjectPages(const Market& market) {
  std::string code = "00005";
  for (const Instrument& inst : market.instruments())
    if (inst.seed().market == "HKSE" && inst.seed().type == 'S') {
      code = inst.seed().code;
      break;
    }
  const std::string english[3] = {"Stock Quote", "HKSE", "Hong Kong Market"};
  const std::string chinese[3] = {FromHex("AAD1B2BCB3F8BBF9"), "HKSE", FromHex("ADBBB4E4A5ABB3F5")};
  return {{"corvanti32\\hkquote.fpg", ObjectPage(english, chinese, QuoteLayout(code, false), QuoteLayout(code, true))}};
}

void WriteWarrantPageBlock(ArchiveWriter& ar, const std::string& share) {
  const std::string english[3] = {"Warrants", "HKSE", "Hong Kong Market"};
  const std::string chinese[3] = {FromHex("BB7BAAD1C3D2"), "HKSE", FromHex("ADBBB4E4A5ABB3F5")};
  ar.Int(static_cast<std::int32_t>(kBodyVersion));
  WriteObjectPageBody(ar, english, chinese, kWarrantTabName, WarrantLayout(share, false), WarrantLayout(share, true));
}

}  // namespace qs
