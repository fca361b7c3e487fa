/*
 * Turns the bars of one chart series into a text or binary file. The command handler asks the host
 * for a path, maps its extension to a layout and calls one of three exporters. Each exporter
 * fetches a series that has bars, builds the whole content in memory through the free formatting
 * functions and passes it to one shared writing step. Problems are shown to the user where they
 * are found, so the exporters just hand back 1 or 0.
 */
#include "chart/chart_export.h"

#include <algorithm>
#include <filesystem>

#include "chart/chart_export_host.h"
#include "chart/chart_view_types.h"
#include "history/series/price_bar.h"
#include "history/series/price_series.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/trim.h"

namespace {

constexpr int32_t kKindPerChange = 17;
constexpr int32_t kKindPerTick = 18;

// The parts of a bar's time as the files write them: a part the key leaves
// open (a daily bar has no time of day) is 0, and a leap second is 59.
struct CExportTime {
  // BarLine and FormatExportTsText unpack these by position, so a changed order would put values
  // in the wrong columns without a compile error.
  int y, mo, d, h, mi, s;
  explicit CExportTime(const CTimeKey& t)
      : y(Part(t.GetYear())),
        mo(Part(t.GetMonth())),
        d(Part(t.GetDay())),
        h(Part(t.GetHour())),
        mi(Part(t.GetMinute())),
        s(std::min(Part(t.GetSecond()), 59)) {}
  // An open part arrives as a negative number. For seconds this runs before the cap, so -1 gives
  // 0, 59 stays and 60 gives 59.
  static int Part(int32_t v) { return v < 0 ? 0 : v; }
};

// Returns one bar with its line end. Only the three text kinds have a layout here; the others give
// an empty string.
std::string BarLine(const CPriceBar& b, EExportKind kind, bool tick) {
  const auto [y, mo, d, h, mi, s] = CExportTime(b.GetTime());
  switch (kind) {
    case EExportKind::kCsv:
      // Columns must follow the header FormatExportText writes: six for tick periods, with the
      // close as the only price, otherwise nine.
      if (tick) {
        return FormatC("%04d-%02d-%02d,%02d:%02d:%02d,%.4lf,%.0f,%.0f,%.0f\n", y, mo, d, h, mi, s, b.GetClose(),
                       b.GetVolume(), b.GetTurnover(), b.GetCumInterest());
      }
      return FormatC("%04d-%02d-%02d,%02d:%02d:%02d,%.4lf,%.4lf,%.4lf,%.4lf,%.0f,%.0f,%.0f\n", y, mo, d, h, mi, s,
                     b.GetOpen(), b.GetHigh(), b.GetLow(), b.GetClose(), b.GetVolume(), b.GetTurnover(),
                     b.GetCumInterest());
    case EExportKind::kMts:
      // No tick variant and no turnover column. The year keeps two digits: 5 March 2024, 09:30:00
      // starts the line as 240305,093000.
      return FormatC("%02d%02d%02d,%02d%02d%02d,%.4lf,%.4lf,%.4lf,%.4lf,%.0f,%.0f\n", y % 100, mo, d, h, mi, s,
                     b.GetOpen(), b.GetHigh(), b.GetLow(), b.GetClose(), b.GetVolume(), b.GetCumInterest());
    case EExportKind::kFibonacci:
      if (tick) {
        return FormatC("%02d/%02d/%04d,%02d:%02d:%02d,%.4lf,%.0f\r\n", mo, d, y, h, mi, s, b.GetClose(), b.GetVolume());
      }
      return FormatC("%02d/%02d/%04d,%02d:%02d:%02d,%.4lf,%.4lf,%.4lf,%.4lf,%.0f\r\n", mo, d, y, h, mi, s, b.GetOpen(),
                     b.GetHigh(), b.GetLow(), b.GetClose(), b.GetVolume());
    default: return {};
  }
}

}  // namespace

// The extension comes without its dot. "CSV" selects the CSV writer, while "cvf", "txt" and "" all
// fall through to the data file.
EExportKind ExportKindOfExtension(std::string_view extension) {
  if (EqualNoCase(extension, "csv")) return EExportKind::kCsv;
  if (EqualNoCase(extension, "mts")) return EExportKind::kMts;
  if (EqualNoCase(extension, "ft")) return EExportKind::kFibonacci;
  if (EqualNoCase(extension, "ts")) return EExportKind::kTs;
  return EExportKind::kDataFile;
}

std::string ExportExtensionOf(std::string_view path) {
  // Only the part after the last slash is searched, so a dot in a folder name, as in
  // data.old/prices, is not taken for an extension.
  const size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  // A name whose only dot comes first, such as .csv, has no extension; prices.tar.gz gives gz.
  if (dot == std::string_view::npos || dot == 0) return {};
  return std::string(name.substr(dot + 1));
}

bool IsExportTickPeriod(const CBarPeriod& period) {
  return period.GetKind() == kKindPerChange || period.GetKind() == kKindPerTick;
}

std::string FormatExportText(const CPriceSeries& series, EExportKind kind, bool tickPeriod, std::string_view title) {
  // Checked before the CSV title goes in, so no bars means an empty text and not a lone header.
  if (series.GetBarCount() <= 0) return {};
  std::string out;
  if (kind == EExportKind::kCsv) {
    out.append(title);
    out += '\n';
    out += tickPeriod ? "Date,Time,Close,Volume,Turnover,OpenInterest\n"
                      : "Date,Time,Open,High,Low,Close,Volume,Turnover,OpenInterest\n";
  }
  for (int32_t i = 0; i < series.GetBarCount(); ++i) out += BarLine(*series.PeekBar(i), kind, tickPeriod);
  return out;
}

// The two layouts also differ in date order: 5 March 2024 is 05032024 in mode 0 and 2024-03-05
// otherwise.
std::string FormatExportTsText(const CPriceSeries& series, int mode) {
  if (series.GetBarCount() <= 0) return {};
  std::string out = mode == 0 ? "Date,Time,C,V\n" : "Date,Time,Open,High,Low,Close,Volume,OpenInt\n";
  for (int32_t i = 0; i < series.GetBarCount(); ++i) {
    const CPriceBar& b = *series.PeekBar(i);
    const auto [y, mo, d, h, mi, s] = CExportTime(b.GetTime());
    if (mode == 0) {
      out += FormatC("%02d%02d%04d,%02d%02d%02d,%.4lf,%.0f\n", d, mo, y, h, mi, s, b.GetClose(), b.GetVolume());
    } else {
      out += FormatC("%04d-%02d-%02d,%02d:%02d:%02d,%.4lf,%.4lf,%.4lf,%.4lf,%.0f,%.0f\n", y, mo, d, h, mi, s,
                     b.GetOpen(), b.GetHigh(), b.GetLow(), b.GetClose(), b.GetVolume(), b.GetCumInterest());
    }
  }
  return out;
}

std::string FormatExportDataFile(const CPriceSeries& series, const CExportViewState& view) {
  CArchive ar;
  // The order of writes from here to the end is the file format; a reader has to take the fields
  // in the same order.
  ar << view.reserved;
  // Copied because the view is const and Serialize, which also loads, is not a const method; the
  // range keys and the bars are copied for the same reason.
  CBarPeriod period = view.period;
  period.Serialize(ar);
  ar << series.GetSymbol();
  const int32_t n = series.GetBarCount();
  ar << n << static_cast<int32_t>(series.GetDecimals());
  ar << series.GetTickSizeText();
  ar << static_cast<int32_t>(series.HasVolume() ? 1 : 0) << static_cast<int32_t>(series.HasTurnover() ? 1 : 0);
  const bool interest = series.HasInterest() && series.GetPeriod().GetType() <= kPeriodDaily;
  ar << static_cast<int32_t>(interest ? 1 : 0);
  CTimeKey start = view.rangeStart, end = view.rangeEnd;
  start.Serialize(ar);
  end.Serialize(ar);
  for (int32_t i = 0; i < n; ++i) {
    CPriceBar bar = *series.PeekBar(i);
    bar.Serialize(ar);
  }
  ar << view.backgroundMode << view.barCount << view.requestFlag;
  return ar.GetBuffer();
}

std::vector<CDialogFilter> ParseDialogFilter(std::string_view text) {
  std::vector<CDialogFilter> out;
  size_t pos = 0;
  while (pos < text.size()) {
    // Each pass takes one pair: bar1 ends the description, bar2 the pattern. With "A|*.a||" bar1
    // is 1 and bar2 is 5, so pos becomes 6, where the next bar sits at once and the loop stops.
    const size_t bar1 = text.find('|', pos);
    if (bar1 == std::string_view::npos || bar1 == pos) break;  // "||" ends the list
    const size_t bar2 = text.find('|', bar1 + 1);
    if (bar2 == std::string_view::npos) break;
    out.push_back({std::string(text.substr(pos, bar1 - pos)), std::string(text.substr(bar1 + 1, bar2 - bar1 - 1))});
    pos = bar2 + 1;
  }
  return out;
}

std::string WithFilterExtension(const std::string& path, const std::string& pattern) {
  if (path.empty() || !ExportExtensionOf(path).empty()) return path;
  // Needs "*." plus at least one character: "prices" with "*.csv" becomes prices.csv.
  if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) return path;
  const std::string ext = pattern.substr(2);
  // A wildcard or a list of patterns, such as "*.a;*.b", names no single extension to add.
  if (ext.find_first_of("*?;") != std::string::npos) return path;
  return path + "." + ext;
}

// Positions count from 0, so the fourth character decides: "0001" grants, "001" is too short. The
// empty flags of the null host therefore deny.
bool AccessGrantsExport(std::string_view accessFlags) { return accessFlags.size() >= 4 && accessFlags[3] == '1'; }

// ---------------------------------------------------------------- the export

// Writes to a temporary name and renames, so a failed export leaves no
// partial file and keeps an older file of that name.
int CChartExporter::Write(const std::string& path, const std::string& bytes) {
  std::string error;
  if (AtomicWriteFile(std::filesystem::path(path), bytes, &error)) return 1;
  const std::string text = "Cannot write \"" + path + "\": " + error;
  Host().ShowExportError(text);
  return 0;
}

const CPriceSeries* CChartExporter::SeriesToExport(int n) {
  const CPriceSeries* series = m_source.GetSeries(n);
  // A missing series and one without bars are treated alike. The message goes through the source,
  // so it needs no host.
  if (series && series->GetBarCount() > 0) return series;
  m_source.ShowExportMessage(kNoDataToWrite);
  return nullptr;
}

int CChartExporter::ExportText(const std::string& path, const std::string& extension, int n) {
  const EExportKind kind = ExportKindOfExtension(extension);
  if (kind != EExportKind::kCsv && kind != EExportKind::kMts && kind != EExportKind::kFibonacci) return 0;
  const CPriceSeries* series = SeriesToExport(n);
  if (!series) return 0;
  const int32_t language = m_source.GetLanguage();
  const CBarPeriod period = m_source.GetBarPeriod();
  const std::string title = series->GetSymbol() + ": " + m_source.GetSeriesName(n, language) + "(" +
                            PeriodChartName(period.GetType(), language) + ")";
  return Write(path, FormatExportText(*series, kind, IsExportTickPeriod(period), title));
}

int CChartExporter::ExportTsText(const std::string& path, int n, int mode) {
  const CPriceSeries* series = SeriesToExport(n);
  if (!series) return 0;
  return Write(path, FormatExportTsText(*series, mode == 0 ? 0 : 1));
}

int CChartExporter::ExportDataFile(const std::string& path, int n) {
  const CPriceSeries* series = SeriesToExport(n);
  if (!series) return 0;
  return Write(path, FormatExportDataFile(*series, m_source.GetExportViewState()));
}

IChartExportHost& CChartExporter::Host() const {
  static CNullChartExportHost none;
  return m_host ? *m_host : none;
}

bool CChartExporter::OnUpdateExportData() const { return AccessGrantsExport(Host().ExportAccessFlags()); }

void CChartExporter::OnExportData() {
  const CPriceSeries* series = m_source.GetSeries(0);
  const std::string symbol = series ? series->GetSymbol() : m_source.GetSeriesSymbol(0);
  const std::optional<std::string> path = Host().ChooseExportFile(kExportFilterText, TrimTrailingBlanks(symbol));
  // Names resolve against the program folder, never the current directory,
  // so nothing needs restoring after the dialog.
  if (!path || path->empty()) return;
  const std::string extension = ExportExtensionOf(*path);
  // The results are dropped because SeriesToExport and Write have already reported a failure.
  switch (ExportKindOfExtension(extension)) {
    case EExportKind::kCsv:
    case EExportKind::kMts:
    case EExportKind::kFibonacci: ExportText(*path, extension, 0); break;
    case EExportKind::kTs: ExportTsText(*path, 0, IsExportTickPeriod(m_source.GetBarPeriod()) ? 0 : 1); break;
    case EExportKind::kDataFile: ExportDataFile(*path, 0); break;
  }
}
