#include "reference_files.h"

#include <cstdio>
#include <string_view>

#include "civil_days.h"
#include "files.h"

#include "text.h"

namespace qs {
namespace {

constexpr std::string_view kEol = "\r\n";

void Line(std::string& out, std::string_view text) {
  out += text;
  out += kEol;
}

// "code=english,chinese" (the English name stands alone when there is no
// Chinese one: the readers then take it for both).
void SymbolLine(std::string& out, const SymbolSeed& s, std::string_view page = {}) {
  std::string line = s.code + "=" + s.name;
  if (!s.name_tc.empty() || !page.empty()) line += "," + s.name_tc;
  if (!page.empty()) line += "," + std::string(page);
  Line(out, line);
}

std::string Units(std::int64_t units, int decimals) {
  std::string digits = std::to_string(units < 0 ? -units : units);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), ".");
  }
  return units < 0 ? "-" + digits : digits;
}

bool IsHongKongStock(const SymbolSeed& s) { return s.market == "HKSE" && (s.type == 'S'); }
bool IsHongKongWarrant(const SymbolSeed& s) { return s.market == "HKSE" && s.type == 'W'; }
bool IsHongKongCallWarrant(const SymbolSeed& s) { return IsHongKongWarrant(s) && s.flag == 'C'; }
bool IsHongKongPutWarrant(const SymbolSeed& s) { return IsHongKongWarrant(s) && s.flag == 'P'; }
bool IsFuture(const SymbolSeed& s) { return s.market == "HKFE" && s.type == 'C'; }
// Option series; the chain's own record (its strikes listed) opens the option page too.
bool IsOption(const SymbolSeed& s) { return s.market == "HKFE" && s.type == 'O'; }

// The sector keys of the menu. The popup of the quick bar leaves out every
// section whose header holds "Warrant"; the large-trade filter knows the
// warrant sections by their page "HKEXW.FPG".
constexpr const char* kStockSector = "MAIN";
constexpr const char* kWarrantSector = "Warrant";
constexpr const char* kFutureSector = "FUT";
constexpr const char* kOptionSector = "OPT";
constexpr const char* kAShareSector = "A";
// The warrant groups a warrant page's filters take from the Hong Kong list.
constexpr const char* kWarrantGroup = "Derivative Warrants";
constexpr const char* kCallWarrantGroup = "Derivative Warrants-Call";
constexpr const char* kPutWarrantGroup = "Derivative Warrants-Put";

std::string SymbolMenu() {
  std::string out;
  Line(out, "# Markets and sectors of the symbol lists");
  Line(out, "[main]");
  Line(out, "HKSE=Hong Kong Stocks," + FromHex("ADBBB4E4AAD1B2BC"));
  Line(out, "HKFE=Hong Kong Futures and Options," + FromHex("ADBBB4E4B4C1B366A4CEB4C1C576"));
  Line(out, "SHSE=Shanghai A Shares," + FromHex("A457AEFC41AAD1"));
  Line(out, "SZSE=Shenzhen A Shares," + FromHex("B260A66041AAD1"));
  Line(out, "[HKSE]");
  Line(out, std::string(kStockSector) + "=Main Board," + FromHex("A544AA4F") + ",");
  Line(out, std::string(kWarrantSector) + "=Warrants," + FromHex("BB7BAAD1C3D2") + ",HKEXW.FPG");
  Line(out, "[HKFE]");
  Line(out, std::string(kFutureSector) + "=Futures," + FromHex("B4C1B366") + ",");
  Line(out, std::string(kOptionSector) + "=Options," + FromHex("B4C1C576") + ",OPTION.PAGE");
  Line(out, "[SHSE]");
  Line(out, std::string(kAShareSector) + "=A Shares," + FromHex("41AAD1") + ",");
  Line(out, "[SZSE]");
  Line(out, std::string(kAShareSector) + "=A Shares," + FromHex("41AAD1") + ",");
  return out;
}

// One symbol list: sections of the given sector keys, each with the
// instruments the test picks.
struct Section {
  const char* key;
  bool (*holds)(const SymbolSeed&);
  const char* page = "";
};
std::string SymbolList(const Market& market, std::string_view title, std::initializer_list<Section> sections) {
  std::string out;
  Line(out, "# " + std::string(title));
  for (const Section& section : sections) {
    Line(out, "[" + std::string(section.key) + "]");
    for (const Instrument& inst : market.instruments())
      if (section.holds(inst.seed())) SymbolLine(out, inst.seed(), section.page);
  }
  return out;
}

bool IsShanghai(const SymbolSeed& s) { return s.market == "SHSE"; }
bool IsShenzhen(const SymbolSeed& s) { return s.market == "SZSE"; }

// Broker firms and their number runs ("1010/3" is 1010 to 1013).
struct Broker {
  int first;
  const char* english;
  const char* chinese;  // Big5 as hex
};
constexpr Broker kBrokers[] = {
    {1010, "Yangtze Securities Limited", "AAF8A6BFC3D2A8E9"},
    {1020, "Haitong Securities Limited", "AEFCB371C3D2A8E9"},
    {1030, "Orient Securities Limited", "AA46A4E8C3D2A8E9"},
    {1040, "South China Securities", "AB6EB5D8C3D2A8E9"},
    {1050, "Dah Sing Securities", "A46AB773C3D2A8E9"},
    {1060, "Wing Lung Securities", "A5C3B6A9C3D2A8E9"},
    {1070, "Cinda Securities", "AB48B946C3D2A8E9"},
    {1080, "Fubon Securities", "B449A8B9C3D2A8E9"},
    {1090, "KGI Securities", "B3CDB0F2C3D2A8E9"},
    {1100, "BOC International", "A4A4BBC8B0EABBDA"},
    {1110, "ICBC International", "A475BBC8B0EABBDA"},
    {1120, "China Merchants Securities", "A9DBB0D3C3D2A8E9"},
};
constexpr int kNumbersPerBroker = 4;

std::string BrokerFile(bool chinese) {
  std::string out;
  for (const Broker& b : kBrokers) {
    const std::string run = std::to_string(b.first) + "/" + std::to_string(kNumbersPerBroker - 1);
    Line(out, run + " " + (chinese ? FromHex(b.chinese) : std::string(b.english)));
  }
  return out;
}

}  // namespace

const std::vector<int>& BrokerNumbers() {
  static const std::vector<int> numbers = [] {
    std::vector<int> out;
    for (const Broker& b : kBrokers)
      for (int k = 0; k < kNumbersPerBroker; ++k) out.push_back(b.first + k);
    return out;
  }();
  return numbers;
}

namespace {

std::string NewsGroupNames() {
  struct Group {
    int number;
    const char* english;
    const char* chinese;
  };
  static constexpr Group kGroups[] = {{1, "Market News", "A5ABB3F5B773BB44"},
                                      {2, "Company News", "A4BDA571B773BB44"},
                                      {3, "Economic News", "B867C0D9B773BB44"},
                                      {15, "Metal Trades", "AAF7C4DDA5E6A9F6"}};
  std::string out;
  Line(out, "[English]");
  for (const Group& g : kGroups) Line(out, std::to_string(g.number) + "=" + g.english);
  Line(out, "[Chinese]");
  for (const Group& g : kGroups) Line(out, std::to_string(g.number) + "=" + FromHex(g.chinese));
  return out;
}

// The markets of the instruments, by id, in id order.
std::map<unsigned, std::string> MarketsOf(const Market& market) {
  std::map<unsigned, std::string> ids;
  for (const Instrument& inst : market.instruments())
    if (inst.seed().market_id != 0) ids.emplace(inst.seed().market_id, inst.seed().market);
  return ids;
}

std::string Mmdd(std::int64_t day) {
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(day, y, m, d);
  char text[24];  // room for any unsigned, so no build sees a cut
  std::snprintf(text, sizeof text, "%02u%02u", m, d);
  return text;
}

// Five sections, each ended by an empty line before the next header: the
// sessions of every market (the hours the history and the ticks keep), the
// weekday holidays of the year, day-start offsets (none), the weekend days,
// extra trading days (none).
std::string Timetable(const Market& market, std::int64_t year) {
  const std::map<unsigned, std::string> markets = MarketsOf(market);
  std::string holidays;
  for (const Holiday& h : HolidaysOf(year)) holidays += (holidays.empty() ? "" : ",") + Mmdd(h.day);
  std::string ids;
  for (const auto& [id, name] : markets) ids += (ids.empty() ? "" : ",") + std::to_string(id);
  std::string out;
  Line(out, "[Sessions]");
  for (const auto& [id, name] : markets) Line(out, std::to_string(id) + "=0930-1200,1300-1600");
  Line(out, "");
  Line(out, "[Holidays]");
  for (const auto& [id, name] : markets) Line(out, std::to_string(id) + "=" + holidays);
  Line(out, "");
  Line(out, "[Day Start]");
  Line(out, "");
  Line(out, "[Weekend]");
  Line(out, "Sat=" + ids);
  Line(out, "Sun=" + ids);
  Line(out, "");
  Line(out, "[Extra Trading Days]");
  Line(out, "");
  return out;
}

// One region with a year heading (the row the holiday page looks for by the
// server's year) and the holidays of this year and the next.
std::string HolidayList(std::int64_t year) {
  std::string out;
  Line(out, "[main]");
  Line(out, "HK=" + FromHex("ADBBB4E4") + ",Hong Kong");
  Line(out, "[HK]");
  for (std::int64_t y = year; y <= year + 1; ++y) {
    Line(out, std::to_string(y));
    for (const Holiday& h : HolidaysOf(y)) {
      std::int64_t yy;
      unsigned m, d;
      CivilFromDays(h.day, yy, m, d);
      char date[40];
      std::snprintf(date, sizeof date, "%04d-%02u-%02u", static_cast<int>(yy), m, d);
      Line(out, std::string(date) + "=" + h.chinese + "," + h.english);
    }
  }
  return out;
}

// Names of the numbered fields (256 and up) the instruments carry or the
// terminal derives: code, Traditional name, second text, English name, extra.
std::string MonitorDBItems() {
  struct Field {
    int code;
    const char* chinese;
    const char* english;
  };
  static constexpr Field kFields[] = {
      {256, "B848AAD1B652BD4C", "Odd Lot Bid"},
      {257, "B848AAD1BDE6BD4C", "Odd Lot Ask"},
      {271, "B4ABAAD1A4F1B276", "Conversion Ratio"},
      {278, "B9EABBDABA62B1EC", "Effective Gearing"},
      {282, "B2C4A4BBA6DCA451C0C9", "Depth 6-10"},
      {288, "B7B8BBF9", "Premium %"},
      {289, "B0D1A6D2A5ADBFC5BBF9", "IEP"},
      {290, "B0D1A6D2A5ADBFC5B671", "IEV"},
      {295, "BDE6AAC5A6A8A5E6C342", "Short Sell Turnover"},
      {303, "A5ABB3F5AA69B0CABDD5B860BEF7A8EE", "VCM"},
      {309, "A6ACA5ABC476BBF9", "CAS"},
      {351, "B67DA5ABAB65AEC9AC71", "POS"},
  };
  std::string out;
  for (const Field& f : kFields) {
    const std::string chinese = FromHex(f.chinese);
    Line(out, std::to_string(f.code) + "\t" + chinese + "\t" + chinese + "\t" + f.english + "\t-");
  }
  return out;
}

// The A/H pairs: an A share of Shanghai or Shenzhen and the H share whose
// English name it shares (the A share's name ends in " A").
std::string AHConfig(const Market& market) {
  struct Pair {
    const SymbolSeed* a;
    const SymbolSeed* h;
  };
  std::vector<Pair> pairs;
  for (const Instrument& a : market.instruments()) {
    const SymbolSeed& as = a.seed();
    if (!(IsShanghai(as) || IsShenzhen(as)) || as.name.size() < 3 || as.name.substr(as.name.size() - 2) != " A")
      continue;
    const std::string stem = as.name.substr(0, as.name.size() - 2);
    for (const Instrument& h : market.instruments())
      if (IsHongKongStock(h.seed()) && h.seed().name.rfind(stem, 0) == 0) {
        pairs.push_back({&as, &h.seed()});
        break;
      }
  }
  std::string out;
  Line(out, "[General]");
  // Hong Kong dollars to 100 yuan.
  Line(out, "RMB=108.50");
  Line(out, "Number=" + std::to_string(pairs.size()));
  Line(out, "[Mapping]");
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    std::string h = pairs[i].h->code;
    if (h.size() < 5) h.insert(0, 5 - h.size(), '0');  // the page reads H codes five wide
    Line(out, "MAP" + std::to_string(i) + "=" + pairs[i].a->code + "," + h);
  }
  Line(out, "[APClose]");
  for (std::size_t i = 0; i < pairs.size(); ++i)
    Line(out, std::to_string(i) + "=" + Units(pairs[i].a->prev_close, pairs[i].a->decimals));
  Line(out, "[HPClose]");
  for (std::size_t i = 0; i < pairs.size(); ++i)
    Line(out, std::to_string(i) + "=" + Units(pairs[i].h->prev_close, pairs[i].h->decimals));
  return out;
}

}  // namespace

std::vector<Holiday> HolidaysOf(std::int64_t year) {
  struct Fixed {
    unsigned month, day;
    const char* english;
    const char* chinese;
  };
  static constexpr Fixed kFixed[] = {
      {1, 1, "New Year's Day", "A4B8A5B9"},
      {5, 1, "Labour Day", "B3D2B0CAB860"},
      {7, 1, "HKSAR Establishment Day", "ADBBB4E4AF53B0CFA6A8A5DFACF6A9C0A4E9"},
      {10, 1, "National Day", "B0EABC79A4E9"},
      {12, 25, "Christmas Day", "B874BDCFB860"},
      {12, 26, "The first weekday after Christmas Day", "B874BDCFB860B2DDA4E9"},
  };
  std::vector<Holiday> out;
  for (const Fixed& f : kFixed) {
    const std::int64_t day = DaysFromCivil(year, f.month, f.day);
    const int weekday = static_cast<int>(((day + 4) % 7 + 7) % 7);
    if (weekday == 0 || weekday == 6) continue;  // shut anyway
    out.push_back({day, f.english, FromHex(f.chinese)});
  }
  return out;
}

bool IsHoliday(std::int64_t day) {
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(day, y, m, d);
  for (const Holiday& h : HolidaysOf(y))
    if (h.day == day) return true;
  return false;
}

std::map<std::string, std::string> MakeReferenceFiles(const Market& market, std::int64_t now) {
  const std::int64_t day = FloorDiv(now, 86400);
  std::int64_t year;
  unsigned m, d;
  CivilFromDays(day, year, m, d);
  std::map<std::string, std::string> files;
  files["lssymbols.menu"] = SymbolMenu();
  const std::string hkse = SymbolList(market, "Hong Kong stocks and warrants",
                                      {{kStockSector, IsHongKongStock},
                                       {kWarrantSector, IsHongKongWarrant, "HKEXW.FPG"},
                                       {kWarrantGroup, IsHongKongWarrant, "HKEXW.FPG"},
                                       {kCallWarrantGroup, IsHongKongCallWarrant, "HKEXW.FPG"},
                                       {kPutWarrantGroup, IsHongKongPutWarrant, "HKEXW.FPG"}});
  files["lssymbols.hkse"] = hkse;
  files["lssymbols.hkfe"] = SymbolList(market, "Hong Kong futures and options",
                                       {{kFutureSector, IsFuture}, {kOptionSector, IsOption, "OPTION.PAGE"}});
  files["lssymbols.shse"] = SymbolList(market, "Shanghai A shares", {{kAShareSector, IsShanghai}});
  files["lssymbols.szse"] = SymbolList(market, "Shenzhen A shares", {{kAShareSector, IsShenzhen}});
  // The quick bar's mainland popup reads these two.
  files["lssymbols.shse.new"] = files["lssymbols.shse"];
  files["lssymbols.szse.new"] = files["lssymbols.szse"];
  files["broker_c.txt"] = BrokerFile(true);
  files["broker_e.txt"] = BrokerFile(false);
  files["newsgroupname.txt"] = NewsGroupNames();
  files["timetable.conf"] = Timetable(market, year);
  files["Holidays.list"] = HolidayList(year);
  files["MonitorDBItem.cfg"] = MonitorDBItems();
  files["AH.conf"] = AHConfig(market);
  files[FileStore::kSignalFile] = FileStore::SignalSample();
  return files;
}

}  // namespace qs
