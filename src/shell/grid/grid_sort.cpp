/*
 * Turns rows of key text into an order of row indices. GridSortOrder settles a comparison type for
 * each sort key, parses number and date keys into per-key arrays, then stable-sorts the indices
 * against those arrays, so no number or date is parsed again during comparisons. Text keys are
 * compared through the caller's views, whose strings must therefore outlive the call. Automatic
 * detection uses the same date parser as the sort itself, so a column picked as dates has no
 * unreadable keys, just empty ones. The functions share no mutable state.
 */
#include "shell/grid/grid_sort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "platform/digits.h"

namespace {

std::string_view TrimSpacesAndTabs(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Reads 1..maxDigits digits at s[pos]; advances pos.
bool ReadInt(std::string_view s, size_t& pos, int minDigits, int maxDigits, int& out) {
  // The callers ask for at most four digits, so v stays below 10000 and cannot overflow. On
  // failure pos may already have moved but out is untouched; callers give up at that point.
  int n = 0, v = 0;
  while (pos < s.size() && IsDigit(s[pos]) && n < maxDigits) {
    v = v * 10 + (s[pos] - '0');
    ++pos;
    ++n;
  }
  if (n < minDigits) return false;
  if (pos < s.size() && IsDigit(s[pos])) return false;  // too many digits
  out = v;
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool ValidDate(int y, int m, int d) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  // The month was checked above, so the index is in range. February 2024 gets 28 + 1 = 29 days,
  // February 1900 stays at 28.
  const int days = kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
  return d <= days;
}

// "HH:MM" or "HH:MM:SS" from pos to the end; seconds of the day.
bool ReadTime(std::string_view s, size_t pos, int64_t& seconds) {
  int h = 0, m = 0, sec = 0;
  // The hour may have one digit, the minutes and seconds need two: "9:05" reads, "9:5" does not.
  if (!ReadInt(s, pos, 1, 2, h) || pos >= s.size() || s[pos] != ':') return false;
  ++pos;
  if (!ReadInt(s, pos, 2, 2, m)) return false;
  if (pos < s.size()) {
    if (s[pos] != ':') return false;
    ++pos;
    if (!ReadInt(s, pos, 2, 2, sec)) return false;
  }
  if (pos != s.size() || h > 23 || m > 59 || sec > 59) return false;
  seconds = h * 3600 + m * 60 + sec;
  return true;
}

// Folds ASCII letters only; other bytes compare by unsigned value and so sort after ASCII. When
// one text is a prefix of the other, the shorter comes first.
int CompareText(std::string_view a, std::string_view b, bool caseSensitive) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (!caseSensitive) {
      if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
      if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string_view KeyAt(const std::vector<std::vector<std::string_view>>& keys, int row, size_t k) {
  return k < keys[row].size() ? keys[row][k] : std::string_view();
}

// One column's keys ready to compare.
struct Column {
  // The type after Auto has been resolved. Text columns leave both value arrays empty, so the
  // comparison must choose its array by this type.
  EGridSortType type = EGridSortType::Text;
  bool descending = false;
  bool caseSensitive = false;
  std::vector<double> numbers;   // Numeric
  std::vector<int64_t> moments;  // Date
  std::vector<uint8_t> missing;  // empty (or, for dates, unreadable) keys: sorted last
};

}  // namespace

std::optional<int64_t> ParseGridDate(std::string_view text) {
  const std::string_view s = TrimSpacesAndTabs(text);
  if (s.empty()) return std::nullopt;
  int64_t seconds = 0;
  // A time alone gives 0 to 86399, below the result for any date.
  if (ReadTime(s, 0, seconds)) return seconds;
  size_t pos = 0;
  int a = 0, b = 0, c = 0;
  const size_t firstStart = pos;
  if (!ReadInt(s, pos, 1, 4, a)) return std::nullopt;
  const size_t firstLen = pos - firstStart;
  if (pos >= s.size() || (s[pos] != '/' && s[pos] != '-')) return std::nullopt;
  const char sep = s[pos++];
  if (!ReadInt(s, pos, 1, 2, b)) return std::nullopt;
  if (pos >= s.size() || s[pos] != sep) return std::nullopt;
  ++pos;
  const size_t thirdStart = pos;
  if (!ReadInt(s, pos, 1, 4, c)) return std::nullopt;
  int y, m, d;
  // The length of the first number picks the layout: four digits mean year first, otherwise month
  // first, and then the year must have exactly four digits. "3/4/2024" is March 4.
  if (firstLen == 4) {
    y = a, m = b, d = c;
    if (pos - thirdStart > 2) return std::nullopt;
  } else {
    if (pos - thirdStart != 4) return std::nullopt;
    m = a, d = b, y = c;
  }
  if (!ValidDate(y, m, d)) return std::nullopt;
  int64_t time = 0;
  if (pos < s.size()) {
    if (s[pos] != ' ') return std::nullopt;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    if (!ReadTime(s, pos, time)) return std::nullopt;
  }
  // Days since a fixed origin; exact enough to order, and every date is
  // after the largest time of day alone.
  const int64_t days = int64_t{y} * 372 + (m - 1) * 31 + (d - 1);
  // Each month gets 31 slots and each year 372, so order is right but differences are not true day
  // counts. 2024/03/05 gives 2024 * 372 + 62 + 4 = 752994 days. The added day keeps dates above
  // bare times.
  return (days + 1) * 86400 + time;
}

bool IsGridDigitString(std::string_view text) {
  const std::string_view s = TrimSpacesAndTabs(text);
  bool digit = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (IsDigit(ch)) {
      digit = true;
    } else if (ch == '-') {
      // The index is within the trimmed text. A minus after an exponent is refused too, so "1e-5"
      // makes an automatic column text.
      if (i != 0) return false;
    } else if (ch != ',' && ch != '.' && ch != 'e' && ch != ' ') {
      return false;
    }
  }
  return digit;
}

double GridNumberValue(std::string_view text) {
  char buf[64];
  size_t n = 0;
  for (char ch : text) {
    if (ch == ',' || ch == ' ' || ch == '\t') continue;
    // At most 63 characters are kept; skipped commas and blanks do not count towards that.
    if (n + 1 >= sizeof buf) return 0;  // longer than any number we show
    buf[n++] = ch;
  }
  double v = 0;
  const auto res = std::from_chars(buf, buf + n, v);
  // Overflow such as "1e999" gives 0, as do infinities and NaN. A NaN would compare equal to every
  // number and break the ordering the sort relies on.
  if (res.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

namespace {
template <typename Keys, typename Get>
EGridSortType DetectTypeOf(const Keys& keys, Get get) {
  bool dates = true, digits = true, any = false;
  for (const auto& entry : keys) {
    const std::string_view k = get(entry);
    if (TrimSpacesAndTabs(k).empty()) continue;
    any = true;
    if (dates && !ParseGridDate(k)) dates = false;
    if (digits && !IsGridDigitString(k)) digits = false;
    if (!dates && !digits) break;
  }
  // With no filled key both flags are still true, so without this test an empty column would come
  // out as Date.
  if (!any) return EGridSortType::Text;
  if (dates) return EGridSortType::Date;
  if (digits) return EGridSortType::Numeric;
  return EGridSortType::Text;
}

EGridSortType DetectType(const std::vector<std::vector<std::string_view>>& keys, size_t k) {
  return DetectTypeOf(
      keys, [k](const std::vector<std::string_view>& row) { return k < row.size() ? row[k] : std::string_view(); });
}
}  // namespace

EGridSortType DetectGridSortType(const std::vector<std::string>& keys) {
  return DetectTypeOf(keys, [](const std::string& key) { return std::string_view(key); });
}

std::vector<int> GridSortOrder(const std::vector<std::vector<std::string_view>>& keys,
                               const std::vector<CGridSortKey>& sortKeys) {
  const size_t rows = keys.size();
  std::vector<Column> columns(sortKeys.size());
  for (size_t k = 0; k < sortKeys.size(); ++k) {
    Column& col = columns[k];
    col.descending = sortKeys[k].descending;
    col.caseSensitive = sortKeys[k].caseSensitive;
    col.type = sortKeys[k].type;
    if (col.type == EGridSortType::Auto) {
      // Only col.type is replaced. The requested type stays Auto, and the missing flag for numbers
      // below depends on that.
      col.type = DetectType(keys, k);
    }
    col.missing.assign(rows, 0);
    if (col.type == EGridSortType::Numeric) col.numbers.assign(rows, 0);
    if (col.type == EGridSortType::Date) col.moments.assign(rows, 0);
    for (size_t r = 0; r < rows; ++r) {
      const std::string_view key = KeyAt(keys, static_cast<int>(r), k);
      const bool empty = TrimSpacesAndTabs(key).empty();
      if (col.type == EGridSortType::Numeric) {
        // The numeric type counts an empty key as 0; the automatic type
        // keeps empty rows at the bottom.
        col.missing[r] = empty && sortKeys[k].type == EGridSortType::Auto;
        col.numbers[r] = empty ? 0 : GridNumberValue(key);
      } else if (col.type == EGridSortType::Date) {
        const auto moment = ParseGridDate(key);
        col.missing[r] = !moment;
        col.moments[r] = moment.value_or(0);
      } else {
        col.missing[r] = empty;
      }
    }
  }
  std::vector<int> order(rows);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    for (size_t k = 0; k < columns.size(); ++k) {
      const Column& col = columns[k];
      // Decided before the direction is applied, which keeps missing keys last in descending order
      // too. Two missing keys tie here and the next sort key decides.
      if (col.missing[a] != col.missing[b]) return col.missing[a] < col.missing[b];
      if (col.missing[a]) continue;
      int c = 0;
      switch (col.type) {
        case EGridSortType::Numeric:
          c = col.numbers[a] < col.numbers[b] ? -1 : (col.numbers[b] < col.numbers[a] ? 1 : 0);
          break;
        case EGridSortType::Date:
          c = col.moments[a] < col.moments[b] ? -1 : (col.moments[b] < col.moments[a] ? 1 : 0);
          break;
        default: c = CompareText(KeyAt(keys, a, k), KeyAt(keys, b, k), col.caseSensitive); break;
      }
      // Descending flips the test instead of reversing the finished order, so equal rows keep
      // their original sequence.
      if (c != 0) return col.descending ? c > 0 : c < 0;
    }
    return false;
  });
  // Holds old zero-based indices by new position: text keys "b", "", "a" give 2, 0, 1 ascending
  // and 0, 2, 1 descending.
  return order;
}
