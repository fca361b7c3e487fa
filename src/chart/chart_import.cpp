#include "chart/chart_import.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "chart/chart_host.h"
#include "chart/chart_import_target.h"
#include "history/core/civil_days.h"
#include "history/series/price_series.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/trim.h"

namespace {

bool TwoDigits(std::string_view s, size_t at, int32_t& value) {
  const char a = s[at], b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a - '0') * 10 + (b - '0');
  return true;
}

// A whole field as a number; a field with anything after the number is no
// number.
bool ParseField(std::string_view field, double& value) {
  size_t used = 0;
  return ParseDouble(field, value, &used) && used == field.size();
}

void ReadHeader(std::string_view line, CBarTextColumns& columns, std::vector<std::string_view>& fields) {
  SplitBarFields(line, fields);
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string_view f = fields[i];
    const int at = static_cast<int>(i);
    if (f == "<per>") columns.per = at;
    if (f == "<date>") columns.date = at;
    if (f == "<time>") columns.time = at;
    if (f == "<open>") columns.open = at;
    if (f == "<high>") columns.high = at;
    if (f == "<low>") columns.low = at;
    if (f == "<close>") columns.close = at;
    if (f == "<vol>") columns.vol = at;
  }
}

int32_t DecimalsOf(std::string_view field) {
  const size_t dot = field.rfind('.');
  // A price without a point has no decimals (not as many as it has digits).
  if (dot == std::string_view::npos) return 0;
  return static_cast<int32_t>(std::min<size_t>(field.size() - dot - 1, 10));
}

}  // namespace

void SplitBarFields(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  size_t pos = 0;
  while (pos <= line.size()) {
    size_t comma = line.find(',', pos);
    if (comma == std::string_view::npos) comma = line.size();
    const std::string_view field = Trim(line.substr(pos, comma - pos));
    if (!field.empty()) out.push_back(field);
    pos = comma + 1;
  }
}

std::string_view BarLineSymbol(std::string_view line) {
  const size_t comma = line.find(',');
  if (comma == std::string_view::npos) return {};
  return Trim(line.substr(0, comma));
}

void ParseBarText(std::string bytes, CBarTextFile& out) {
  out = CBarTextFile{};
  out.bytes = std::move(bytes);
  const std::string_view text = out.bytes;
  std::unordered_set<std::string_view> seen;
  std::string_view lastSymbol;
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    if (raw.size() > kBarTextMaxLine) {
      ++out.badLines;
      continue;
    }
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    if (line.front() == '<') {
      ReadHeader(line, out.columns, fields);
      continue;
    }
    const std::string_view symbol = BarLineSymbol(line);
    if (symbol.empty()) {
      ++out.badLines;
      continue;
    }
    // Lines of one symbol mostly come together: the set is asked only when
    // the symbol changes.
    if (symbol != lastSymbol && seen.insert(symbol).second) out.symbols.emplace_back(symbol);
    lastSymbol = symbol;
    out.lines.push_back(line);
  }
}

bool ParseBarDate(std::string_view field, int32_t& year, int32_t& month, int32_t& day) {
  if (field.size() != 8) return false;
  int32_t yy = 0;
  if (!TwoDigits(field, 0, month) || !TwoDigits(field, 3, day) || !TwoDigits(field, 6, yy)) return false;
  year = 2000 + yy;
  if (month < 1 || month > 12 || day < 1) return false;
  // The day must exist in its month: the day count must come back to it.
  int64_t y = 0, m = 0, d = 0;
  civil::CivilFromDays(civil::DaysFromCivil(year, month, day), y, m, d);
  return m == month && d == day;
}

bool ParseBarTime(std::string_view field, int32_t& hour, int32_t& minute, int32_t& second) {
  if (field.size() != 6) return false;
  if (!TwoDigits(field, 0, hour) || !TwoDigits(field, 2, minute) || !TwoDigits(field, 4, second)) return false;
  return hour < 24 && minute < 60 && second < 60;
}

void BuildBarTextBars(const CBarTextFile& file, std::string_view symbol, CBarTextBars& out) {
  out = CBarTextBars{};
  const CBarTextColumns& c = file.columns;
  const int needed = std::max({c.per, c.date, c.time, c.open, c.high, c.low, c.close, c.vol});
  std::vector<std::string_view> fields;
  for (const std::string_view line : file.lines) {
    if (BarLineSymbol(line) != symbol) continue;
    SplitBarFields(line, fields);
    if (needed >= static_cast<int>(fields.size())) {
      ++out.badLines;
      continue;
    }
    CPriceBar bar;
    bool ok = true;
    if (c.date >= 0) {
      int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      ok = ParseBarDate(fields[static_cast<size_t>(c.date)], y, mo, d);
      if (ok && c.time >= 0) {
        ok = ParseBarTime(fields[static_cast<size_t>(c.time)], h, mi, s);
        bar.SetKey(CTimeKey(y, mo, d, h, mi, s));
      } else {
        bar.SetKey(CTimeKey(y, mo, d));
      }
    }
    auto number = [&](int column, void (CPriceBar::*set)(double)) {
      double v = 0.0;
      if (column >= 0 && !ParseField(fields[static_cast<size_t>(column)], v)) ok = false;
      (bar.*set)(v);
    };
    number(c.open, &CPriceBar::SetOpen);
    number(c.high, &CPriceBar::SetHigh);
    number(c.low, &CPriceBar::SetLow);
    number(c.close, &CPriceBar::SetClose);
    number(c.vol, &CPriceBar::SetCumVolume);
    bar.SetVolume(bar.GetCumVolume());
    if (!ok) {
      ++out.badLines;
      continue;
    }
    const std::string per = c.per >= 0 ? std::string(fields[static_cast<size_t>(c.per)]) : std::string();
    if (out.bars.empty()) {
      out.firstPeriod = per;
      const int priceColumn = c.open >= 0 ? c.open : c.close;
      if (priceColumn >= 0) out.decimals = DecimalsOf(fields[static_cast<size_t>(priceColumn)]);
    } else if (out.bars.size() == 1) {
      out.secondPeriod = per;
    }
    out.bars.push_back(bar);
  }
}

bool BarTextPeriod(std::string_view code, CBarPeriod& period) {
  if (code == "D") {
    period = CBarPeriod(kPeriodDaily);
  } else if (code == "W") {
    period = CBarPeriod(kPeriodWeekly);
  } else if (code == "M") {
    period = CBarPeriod(kPeriodMonthly);
  } else if (code == "I") {
    period = CBarPeriod(kPeriod1Minute);
  } else {
    return false;
  }
  return true;
}

CBarPeriod BarTextIntradayPeriod(int64_t spacingSeconds) {
  const int64_t minutes = spacingSeconds / 60;
  switch (minutes) {
    case 5: return CBarPeriod(kPeriod5Minutes);
    case 15: return CBarPeriod(kPeriod15Minutes);
    case 30: return CBarPeriod(kPeriodHalfHourly);
    case 60: return CBarPeriod(kPeriodHourly);
    case 120: return CBarPeriod(kPeriod2Hours);
    case 180: return CBarPeriod(kPeriod3Hours);
    case 240: return CBarPeriod(kPeriod4Hours);
    default: break;
  }
  CBarPeriod period(kPeriod1Minute);
  // Bars out of order or closer than a minute give no count.
  if (minutes > 0 && minutes <= kMaxPeriodCount) period.SetCount(static_cast<int32_t>(minutes));
  return period;
}

int64_t BarTextSecondsBetween(const CTimeKey& a, const CTimeKey& b) {
  auto seconds = [](const CTimeKey& k) {
    const int64_t days = civil::DaysFromCivil(k.GetYear(), k.GetMonth(), k.GetDay());
    auto part = [](int32_t v) { return v < 0 ? int64_t{0} : int64_t{v}; };
    return days * 86400 + part(k.GetHour()) * 3600 + part(k.GetMinute()) * 60 + part(k.GetSecond());
  };
  return seconds(b) - seconds(a);
}

// ---- the import ----

bool ImportBarTextFile(const std::string& path, IChartImportTarget& chart) {
  IChartHost& host = chart.Host();
  auto message = [&host](const std::string& text) { host.ShowMessage(0, text); };
  ReadStatus status = ReadStatus::kOk;
  std::string error;
  std::optional<std::string> bytes = ReadFileBounded(path, kBarTextMaxBytes, &status, &error);
  if (!bytes) {
    switch (status) {
      case ReadStatus::kNotFound: message(path + " was not found."); break;
      case ReadStatus::kTooLarge: message(path + " is too large to import."); break;
      default: message("Cannot read " + path + (error.empty() ? "." : ": " + error)); break;
    }
    return false;
  }
  CBarTextFile file;
  ParseBarText(std::move(*bytes), file);
  if (file.symbols.empty()) {
    message(path + " holds no bar lines.");
    return false;
  }
  const std::string symbol = host.ChooseImportSymbol(file.symbols);
  if (symbol.empty()) return false;
  CBarTextBars found;
  BuildBarTextBars(file, symbol, found);
  const int32_t skipped = file.badLines + found.badLines;
  if (found.bars.empty()) {
    message("No bar of " + symbol + " could be read (" + std::to_string(skipped) + " lines skipped).");
    return false;
  }

  CBarPeriod period = chart.GetBarPeriod();
  BarTextPeriod(found.firstPeriod, period);
  if (found.bars.size() > 1 && found.secondPeriod == "I")
    period = BarTextIntradayPeriod(BarTextSecondsBetween(found.bars[0].GetTime(), found.bars[1].GetTime()));

  // One line is enough for a bar on the chart.
  auto series = std::make_unique<CPriceSeries>(symbol, period, chart.GetRangeStart(), chart.GetRangeEnd(), 0, nullptr);
  series->SetDecimals(found.decimals);
  // Bars older than the one before them are dropped; one at the same time
  // refreshes it.
  for (const CPriceBar& bar : found.bars) series->AddBar(std::make_unique<CPriceBar>(bar));
  const int32_t bars = series->GetBarCount();
  chart.ShowImportedSeries(period, std::move(series), symbol);
  std::string text = std::to_string(bars) + " bars of " + symbol + " imported";
  if (skipped > 0) text += ", " + std::to_string(skipped) + (skipped == 1 ? " line skipped" : " lines skipped");
  host.SetStatusText(0, text);
  return true;
}
