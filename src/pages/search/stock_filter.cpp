/*
 * Turns a market tree and a list of conditions into the two texts of a stock filter request, then
 * splits and orders the codes that come back. The menu text gives the tree, the ticks address that
 * tree by position, and both together give the market text. Each condition entered is kept as a
 * shown line beside a request text, and joining the request texts gives both the content of the
 * filter file and the condition half of the query. A query is made only when both halves are
 * present and the condition passes its byte check.
 */
#include "pages/search/stock_filter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/digits.h"
#include "platform/files.h"
#include "platform/trim.h"
#include "shell/view/quantity_text.h"
#include "store/fields/field_names.h"

namespace {

constexpr size_t kMaxMarketText = 255;
constexpr size_t kMaxConditionText = 1024;
constexpr size_t kMaxFilterMarkets = 256;
constexpr size_t kMaxToken = 100;

// Pads to a ten-byte column; a longer text is kept whole and pushes the columns after it to the
// right.
std::string Pad10(std::string_view s) {
  std::string out(s);
  if (out.size() < 10) out.append(10 - out.size(), ' ');
  return out;
}

}  // namespace

// Sectors attach only to a market already read, so the [Main] lines must come before the sections
// named by market key. A section whose market is not yet known adds nothing.
CFilterMarkets LoadFilterMenu(std::string_view text) {
  CFilterMarkets markets;
  CLineReader reader(text, 4096);
  std::string raw, section;
  bool inMain = false;
  for (CLineReader::Status s; (s = reader.Next(raw)) != CLineReader::kEnd;) {
    if (s == CLineReader::kTooLong) continue;
    const std::string_view t = Trim(raw);
    if (t.empty() || t.front() == '#') continue;
    if (t == "[Main]") {
      inMain = true;
      continue;
    }
    if (t.front() == '[') {
      inMain = false;
      const size_t close = t.find(']');
      if (close != std::string_view::npos && close >= 1) section.assign(t.substr(1, close - 1));
      continue;
    }
    std::vector<std::string_view> tokens;
    size_t start = 0;
    // Both = and , separate, empty pieces are dropped and reading stops at three: "HK=Hong
    // Kong,XG" gives key HK, English name Hong Kong and Chinese name XG. With the middle piece
    // empty, XG would become the English name.
    for (size_t i = 0; i <= t.size() && tokens.size() < 3; ++i) {
      if (i == t.size() || t[i] == '=' || t[i] == ',') {
        if (i > start) tokens.push_back(t.substr(start, i - start));
        start = i + 1;
      }
    }
    if (tokens.empty()) continue;
    auto entry = std::make_unique<CFilterTreeEntry>();
    entry->m_strKey.assign(tokens[0]);
    if (tokens.size() > 1) entry->m_strEnglishName.assign(tokens[1]);
    if (tokens.size() > 2) entry->m_strChineseName.assign(tokens[2]);
    if (inMain) {
      if (markets.size() < kMaxFilterMarkets) markets.push_back(std::move(entry));
      continue;
    }
    // The first market with the section's key takes the sector, so a repeated market key further
    // down gets none.
    for (auto& market : markets) {
      if (market->m_strKey != section) continue;
      if (market->m_mapChildrenByIndex.size() < 4096) market->m_mapChildrenByIndex.push_back(std::move(entry));
      break;
    }
  }
  return markets;
}

// The flags are sized once from the tree and hold no link to it, so the tree must keep its order
// and length while these ticks are in use.
CFilterTicks::CFilterTicks(const CFilterMarkets& markets) : m_markets(markets.size(), 0) {
  for (const auto& m : markets) m_sectors.emplace_back(m->m_mapChildrenByIndex.size(), 0);
}

void CFilterTicks::Toggle(size_t market, int sector) {
  if (market >= m_markets.size()) return;
  std::vector<char>& sectors = m_sectors[market];
  // Any negative sector means the market itself, and its new state overwrites every sector's.
  if (sector < 0) {
    const char on = m_markets[market] ? 0 : 1;
    m_markets[market] = on;
    std::fill(sectors.begin(), sectors.end(), on);
    return;
  }
  if (static_cast<size_t>(sector) >= sectors.size()) return;
  const char on = sectors[static_cast<size_t>(sector)] ? 0 : 1;
  sectors[static_cast<size_t>(sector)] = on;
  // Keeps the market flag in step with its sectors. With three sectors, ticking the last open one
  // sets the market too; unticking one clears the market but leaves the other two ticked.
  if (!on)
    m_markets[market] = 0;
  else if (std::all_of(sectors.begin(), sectors.end(), [](char c) { return c != 0; }))
    m_markets[market] = 1;
}

bool CFilterTicks::IsTicked(size_t market, int sector) const {
  if (market >= m_markets.size()) return false;
  if (sector < 0) return m_markets[market] != 0;
  const auto& sectors = m_sectors[market];
  return static_cast<size_t>(sector) < sectors.size() && sectors[static_cast<size_t>(sector)] != 0;
}

bool IsSafeFilterKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    const auto u = static_cast<unsigned char>(c);
    // The lower bound 0x21 also rules out the blank, which a condition text may contain.
    if (u < 0x21 || u > 0x7E || c == '*' || c == ',' || c == '[' || c == ']') return false;
  }
  return true;
}

bool IsSafeConditionText(std::string_view text) {
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u > 0x7E || c == '*') return false;
  }
  return true;
}

// With HK ticked whole and only sector TECH of US ticked, the result is "HK,US[TECH]". No ticks
// give an empty text rather than nullopt; MakeFilterQuery refuses both.
std::optional<std::string> BuildMarketText(const CFilterMarkets& markets, const CFilterTicks& ticks) {
  std::string text;
  const auto add = [&text](const std::string& item) {
    if (!text.empty()) text.push_back(',');
    text += item;
  };
  for (size_t m = 0; m < markets.size(); ++m) {
    const CFilterTreeEntry& market = *markets[m];
    if (ticks.IsTicked(m, -1)) {
      // Only keys about to be sent are checked, but one bad key among them drops the whole text
      // instead of leaving that market out.
      if (!IsSafeFilterKey(market.m_strKey)) return std::nullopt;
      add(market.m_strKey);
      continue;
    }
    for (size_t s = 0; s < market.m_mapChildrenByIndex.size(); ++s) {
      if (!ticks.IsTicked(m, static_cast<int>(s))) continue;
      const std::string& sector = market.m_mapChildrenByIndex[s]->m_strKey;
      if (!IsSafeFilterKey(market.m_strKey) || !IsSafeFilterKey(sector)) return std::nullopt;
      add(market.m_strKey + "[" + sector + "]");
    }
  }
  return text;
}

std::string ConditionNumber(std::string_view valueText) {
  // %g without the locale: six significant digits, the shorter form.
  std::array<char, 64> buf{};
  // A parsed value of 1500 gives "1500", 2000000 gives "2e+06" and 1234567 is rounded to
  // "1.23457e+06". The result is not null-terminated by to_chars, so its end comes from r.ptr.
  const auto r =
      std::to_chars(buf.data(), buf.data() + buf.size(), ParseNumber(valueText), std::chars_format::general, 6);
  return std::string(buf.data(), r.ptr);
}

namespace {

// The shown line and the condition text of the input; false without a value.
bool BuildCondition(const CConditionInput& in, bool withLogic, std::string& line, std::string& condition) {
  if (in.valueText.empty()) return false;
  // A value that is no finite number would reach the server as "inf".
  if (!in.valueCode && !std::isfinite(ParseNumber(in.valueText))) return false;
  // The logic character leads its own condition, so plain joining yields the full expression. The
  // first condition carries none.
  std::string cond = withLogic ? (in.logicIndex == 0 ? "&" : "|") : "";
  std::string item;
  if (in.itemCode) {
    item = in.itemName;
    cond += "#" + std::to_string(*in.itemCode);
  }
  cond += in.compare;
  // A field chosen as the value wins over the typed text, which is then only shown. For OR, item
  // code 5, compare > and a value parsed as 1500, the text is "|#5>1500".
  cond += in.valueCode ? "#" + std::to_string(*in.valueCode) : ConditionNumber(in.valueText);
  line = Pad10(withLogic ? in.logicText : std::string(" ")) + Pad10(item) + Pad10(in.compare) + Pad10(in.valueText);
  condition = std::move(cond);
  return true;
}

}  // namespace

bool CFilterConditions::Add(const CConditionInput& input) {
  std::string line, condition;
  // Both texts are built in locals first, so a refused input leaves the two lists untouched and of
  // equal length.
  if (!BuildCondition(input, !m_lines.empty(), line, condition)) return false;
  m_lines.push_back(std::move(line));
  m_conditions.push_back(std::move(condition));
  return true;
}

bool CFilterConditions::Modify(size_t index, const CConditionInput& input) {
  if (index >= m_lines.size()) return false;
  std::string line, condition;
  // The position decides about logic: the first entry stays without it whatever the controls hold.
  if (!BuildCondition(input, index != 0, line, condition)) return false;
  m_lines[index] = std::move(line);
  m_conditions[index] = std::move(condition);
  return true;
}

void CFilterConditions::Remove(size_t index) {
  if (index >= m_lines.size()) return;
  m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
  m_conditions.erase(m_conditions.begin() + static_cast<std::ptrdiff_t>(index));
  if (index != 0 || m_lines.empty()) return;
  // The new first line and condition lose their logic word and character.
  std::string& line = m_lines.front();
  size_t word = line.find(' ');
  // Steps over the logic word and then its padding, to reach the first column that has text.
  word = word == std::string::npos ? line.size() : line.find_first_not_of(' ', word);
  line = "      " + (word == std::string::npos ? std::string() : line.substr(word));
  std::string& cond = m_conditions.front();
  // Turns "&#12>5" into "#12>5".
  cond.erase(0, cond.find_first_not_of("&|") == std::string::npos ? cond.size() : cond.find_first_not_of("&|"));
}

std::string CFilterConditions::ConditionText() const {
  std::string text;
  for (const std::string& c : m_conditions) text += c;
  return text;
}

void CFilterConditions::Load(std::string_view line, const std::function<std::string(uint16_t)>& fieldName,
                             const std::string& orText) {
  m_lines.clear();
  m_conditions.clear();
  // Digits that are missing, overflow or exceed 0xFFFF give an empty name, so the column stays
  // blank.
  const auto nameOf = [&fieldName](std::string_view digits) {
    uint32_t code = 0;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), code);
    return r.ec == std::errc() && code <= 0xFFFF ? fieldName(static_cast<uint16_t>(code)) : std::string();
  };
  size_t pos = 0;
  char separator = 0;
  while (pos <= line.size()) {
    // Traced on "#12>=5&#3<#7": the first token shows a blank logic column, the name of 12, >= and
    // 5; the second shows AND, the name of 3, < and the name of 7.
    size_t end = line.find_first_of("&|", pos);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view token = line.substr(pos, end - pos);
    // Entries read before the stopping token stay in the list.
    if (token.empty() || token.size() >= kMaxToken) break;
    // The separator is stored with the token that follows it, the same form Add produces, so
    // ConditionText gives the line back.
    m_conditions.push_back((separator ? std::string(1, separator) : std::string()) + std::string(token));
    if (token.front() != '#') break;
    size_t d = 1;
    while (d < token.size() && IsDigit(token[d])) ++d;
    std::string shown = Pad10(separator == 0 ? " " : separator == '&' ? "AND" : orText);
    shown += Pad10(nameOf(token.substr(1, d - 1)));
    size_t rest = d;
    if (d < token.size()) {
      std::string op(1, token[d]);
      rest = d + 1;
      // The operator is one byte, plus a directly following =; the rest of the token is the value.
      if (rest < token.size() && token[rest] == '=') {
        op.push_back('=');
        ++rest;
      }
      shown += Pad10(op);
    } else {
      shown += Pad10("");
    }
    std::string_view value = token.substr(std::min(rest, token.size()));
    if (value.size() > 1 && value.front() == '#' && IsDigit(value[1])) {
      size_t v = 1;
      while (v < value.size() && IsDigit(value[v])) ++v;
      shown += Pad10(nameOf(value.substr(1, v - 1)));
    } else {
      shown += Pad10(value);
    }
    m_lines.push_back(std::move(shown));
    if (end == line.size()) break;
    separator = line[end];
    pos = end + 1;
  }
}

std::optional<std::string> ReadFilterFile(const std::filesystem::path& path, std::string* error) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer. The type check below uses
  // the open descriptor, so it judges the same file that is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "not a regular file";
    ::close(fd);
    return std::nullopt;
  }
  std::string text(kMaxFilterFileRead, '\0');
  size_t got = 0;
  // A read may return fewer bytes than asked or be interrupted by a signal, so it repeats until
  // the buffer is full or the file ends.
  while (got < text.size()) {
    const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (error) *error = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  text.resize(got);
  // The first line, without its line end (it would reach the query).
  const size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  return text;
}

bool SaveFilterFile(const std::filesystem::path& path, const CFilterConditions& conditions, std::string* error) {
  // The text is written without a line end.
  return AtomicWriteFile(path, conditions.ConditionText(), error);
}

std::optional<CFilterQuery> MakeFilterQuery(const std::optional<std::string>& market, const std::string& condition) {
  // The whole condition is checked before the cut, so a * beyond byte 1024 still refuses the
  // query. The market is tested only for presence here; BuildMarketText checks its keys.
  if (!market || market->empty() || condition.empty() || !IsSafeConditionText(condition)) return std::nullopt;
  CFilterQuery q{market->substr(0, kMaxMarketText), condition.substr(0, kMaxConditionText)};
  return q;
}

std::vector<std::string> SplitAnswerCodes(std::string_view answer) {
  std::vector<std::string> codes;
  size_t pos = 0;
  while (pos <= answer.size()) {
    // The end of the text acts as a last comma: "5,,700," gives 5 and 700.
    size_t comma = answer.find(',', pos);
    if (comma == std::string_view::npos) comma = answer.size();
    if (comma > pos) codes.emplace_back(answer.substr(pos, comma - pos));
    pos = comma + 1;
  }
  return codes;
}

namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// A digit code against any other is settled by the first byte, which always differs, so the number
// rule and the text rule never contradict each other. That consistency is what std::sort requires.
bool CompareResultCodes(const std::string& a, const std::string& b) {
  const bool da = !a.empty() && IsDigit(a[0]), db = !b.empty() && IsDigit(b[0]);
  if (da && db) {
    const uint64_t va = LeadingDecimalValue(a), vb = LeadingDecimalValue(b);
    if (va != vb) return va < vb;
  } else {
    // An empty code counts as beginning with a blank.
    const std::string x = a.empty() ? std::string(" ") : a, y = b.empty() ? std::string(" ") : b;
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
      const auto cx = static_cast<unsigned char>(Fold(x[i])), cy = static_cast<unsigned char>(Fold(y[i]));
      if (cx != cy) return cx < cy;
    }
    if (x.size() != y.size()) return x.size() < y.size();
  }
  // Separates codes equal so far: "00005" comes before "5", and "ABC" before "abc".
  return a < b;
}

std::vector<CFilterField> FilterFieldChoices(const CMonitorDBItemTable& table, int language) {
  // Built-in positions that make no condition.
  static constexpr std::array<std::pair<int, int>, 9> kLeftOut = {
      {{0, 0}, {3, 3}, {8, 9}, {12, 12}, {20, 23}, {25, 39}, {41, 60}, {63, 63}, {70, 70}}};
  std::vector<CFilterField> fields;
  const auto& builtIn = table.GetItemList(0);
  for (size_t i = 0; i < builtIn.size(); ++i) {
    const int p = static_cast<int>(i);
    if (std::any_of(kLeftOut.begin(), kLeftOut.end(), [p](auto r) { return p >= r.first && p <= r.second; })) continue;
    fields.push_back({builtIn[i].code, builtIn[i].GetName(language)});
  }
  for (const auto& item : table.GetItemList(1)) fields.push_back({item.code, item.GetName(language)});
  return fields;
}
