// Sections "Custom Chart" (the look a new chart page starts with) and
// "FullpageSetting" (full pages' default colours and refresh time).
#include <optional>
#include <vector>

#include "platform/format.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "settings/reg_settings.h"
#include "settings/section_io.h"

namespace {

// Loads and saves the look a new chart page starts with, along with the full pages' default
// colours and refresh time. One template, VisitCustomChart, lists the keys of "Custom Chart" once
// and is run with a Reader to load or a Writer to save, so both directions use the same names and
// members. Part of those keys is built from the chart type names in a string resource. After a
// load, the volume fill switches are copied into the histogram styles. The two Default functions
// build first-start looks, which a load keeps wherever a key is absent and has no fixed default.
constexpr const char* kCustomChart = "Custom Chart";
constexpr const char* kFullpage = "FullpageSetting";

// The chart type names until the resources are loaded (the same text in the
// three languages).
const CResString kChartTypeNames[] = {
    {IDS_CHART_TYPE_NAMES,
     "Line(Normal),Line(Relative),Line and Bar,Candle Stick,Point and Figure,Renko,Heikin Ashi Candle Stick,", nullptr,
     nullptr},
};

// The names of string 10418: each entry ends with a ","; what follows the
// last "," is not a name. At most kChartTypeCount names are kept.
std::vector<std::string> ChartTypeNames() {
  // The built-in names are registered only if the string is not there yet, so text that is already
  // loaded takes precedence.
  if (!HasResString(IDS_CHART_TYPE_NAMES)) RegisterStrings(kChartTypeNames);
  const std::string text = LoadResString(IDS_CHART_TYPE_NAMES);
  std::vector<std::string> names;
  size_t pos = 0;
  // The size test comes first and caps the result at 7 names, which keeps the index into
  // ChartSymbolStyle::types in range. With the built-in text the first comma is at 12, giving
  // "Line(Normal)", and the search resumes at 13; the next is at 27, giving "Line(Relative)". Text
  // without a comma gives an empty list.
  for (size_t comma; names.size() < kChartTypeCount && (comma = text.find(',', pos)) != std::string::npos;
       pos = comma + 1)
    names.push_back(text.substr(pos, comma - pos));
  return names;
}

// One pass over the section's keys in their stored order, for the load and
// the save alike. `io` reads or writes one value: Long/DWord(name, member)
// with the member's value as the default, or with a fixed default.
template <class Io>
void VisitCustomChart(CAppSettings& s, Io& io) {
  // A third argument is a fixed default: on a load, an absent key sets the member to it whatever
  // the member held. A save ignores it.
  io.Long("Auto Update", s.m_bChartAutoUpdate, 1);
  io.Long("Show Volume", s.m_bChartShowVolume, 0);
  io.Long("Show Turnover", s.m_bChartShowTurnover, 0);
  io.Long("Chart Interval", s.m_nChartInterval, 16);
  io.Long("Interval Minute", s.m_nChartIntervalMinute, 2);
  io.Long("Chart Type", s.m_nChartType, 0);
  io.Long("Item Count", s.m_nChartItemCount, 300);
  io.Long("Hide ScrollBar", s.m_bChartHideScrollBar, 1);
  io.Long("Double Spacing", s.m_bChartDoubleSpacing, 0);
  io.Long("Fully interval chart Combine mode", s.m_nChartCombineMode, 1);
  io.Long("Multiple Monitor Expand", s.m_bChartMultiMonitor, 0);
  io.Long("Filter Record", s.m_bChartFilterRecord, 0);

  // From here on most values have no fixed default, so an absent key leaves the member as it was.
  io.DWord("Back Color&White", s.m_nChartBackColor[kSchemeWhite]);
  io.DWord("Back Color&Black", s.m_nChartBackColor[kSchemeBlack]);
  io.Long("Grid Color&White", s.m_nChartGridColor[kSchemeWhite]);
  io.Long("Grid Width&White", s.m_nChartGridWidth[kSchemeWhite]);
  io.Long("Grid Style&White", s.m_nChartGridStyle[kSchemeWhite]);
  io.Long("Grid Color&Black", s.m_nChartGridColor[kSchemeBlack]);
  io.Long("Grid Width&Black", s.m_nChartGridWidth[kSchemeBlack]);
  io.Long("Grid Style&Black", s.m_nChartGridStyle[kSchemeBlack]);
  io.DWord("Bid Color", s.m_nChartBidColor);
  io.DWord("Ask Color", s.m_nChartAskColor);
  io.DWord("Indicator Font Color", s.m_nIndicatorFontColor);
  io.DWord("Indicator Back Color", s.m_nIndicatorBackColor);
  io.Long("Show Indicator Follow", s.m_bShowIndicatorFollow);

  const std::vector<std::string> types = ChartTypeNames();
  // Without type names the whole block is skipped, on a save as on a load, including the text,
  // price and scale keys that do not depend on a type.
  if (!types.empty()) {
    for (int sym = 0; sym < kChartSymbols; ++sym) {
      ChartSymbolStyle& style = s.m_chartSymbols[sym];
      const std::string prefix = FormatC("Symbol %d - ", sym);
      for (size_t t = 0; t < types.size(); ++t) {
        ChartTypeStyle& ts = style.types[t];
        // The type name is joined on without a space, as in "Symbol 0 -
        // Line(Normal)Color(White&Up)". The resource text is thus part of the stored keys, and a
        // changed name would no longer find its saved values.
        const std::string stem = prefix + types[t];
        io.DWord(stem + "Color(White&Up)", ts.dwUpColor[kSchemeWhite]);
        io.DWord(stem + "Color(White&Down)", ts.dwDownColor[kSchemeWhite]);
        io.DWord(stem + "Color(Black&Up)", ts.dwUpColor[kSchemeBlack]);
        io.DWord(stem + "Color(Black&Down", ts.dwDownColor[kSchemeBlack]);  // sic: the stored name
        // One width serves both schemes, unlike the colours.
        io.Long(stem + "Width", ts.nWidth);
      }
      io.DWord(prefix + "Text Color&White", style.dwTextColor[kSchemeWhite]);
      io.DWord(prefix + "Text Color&Black", style.dwTextColor[kSchemeBlack]);
      io.DWord(prefix + "Price Color&White", style.dwPriceColor[kSchemeWhite]);
      io.DWord(prefix + "Price Color&Black", style.dwPriceColor[kSchemeBlack]);
      io.Long(prefix + "Y Scale Style", style.nYScaleStyle);
    }
  }

  io.Long("Up Filled", s.m_bUpFilled);
  io.Long("Down Filled", s.m_bDownFilled);
  // These two switches are the stored form of the histogram's fill flags; LoadCustomChart copies
  // them on.
  io.Long("Up Volume Filled", s.m_bUpVolumeFilled);
  io.Long("Down Volume Filled", s.m_bDownVolumeFilled);
  io.Long("X Margin", s.m_nXMargin);
  io.Long("ChartDrawNewPriceHorizontalLine", s.m_bDrawNewPriceLine, 0);
  io.Long("ChartDrawMaxMinPriceLabel", s.m_bDrawMaxMinPriceLabel, 0);
  io.Long("ChartDrawNewPriceLabel", s.m_bDrawNewPriceLabel, 0);
}

// Passes each visited value to the store's read call. It holds only a reference, so the
// CRegSettings must outlive it.
struct Reader {
  CRegSettings& reg;
  void Long(std::string_view name, int32_t& m, std::optional<int32_t> fixed = std::nullopt) {
    // Without a fixed default the member's present value is handed in, so a missing key changes
    // nothing.
    reg.ReadLong(name, &m, fixed.value_or(m));
  }
  void DWord(std::string_view name, uint32_t& m, std::optional<uint32_t> fixed = std::nullopt) {
    reg.ReadDWord(name, &m, fixed.value_or(m));
  }
};

// Must offer the same two calls as Reader for the template to accept either. The default parameter
// is unnamed because a save writes the member's value as it is.
struct Writer {
  CRegSettings& reg;
  void Long(std::string_view name, int32_t& m, std::optional<int32_t> = std::nullopt) { reg.WriteLong(name, m); }
  void DWord(std::string_view name, uint32_t& m, std::optional<uint32_t> = std::nullopt) { reg.WriteDWord(name, m); }
};

}  // namespace

std::array<ChartHistogramStyle, kChartSchemeCount> DefaultChartHistogramStyles() {
  // Packs red into the lowest byte, giving 0x00BBGGRR: rgb(50, 200, 50) becomes 0x0032C832. Each
  // part must be at most 255, or it would spill into the next byte.
  constexpr auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); };
  std::array<ChartHistogramStyle, kChartSchemeCount> styles;
  // A darker green on the white background, a brighter one on the black.
  styles[kSchemeWhite] = {rgb(0, 160, 0), rgb(255, 0, 0), 0, 1};
  // The last two values are the fill flags, up then down, so in both schemes rising bars start
  // outlined and falling ones filled.
  styles[kSchemeBlack] = {rgb(50, 200, 50), rgb(255, 0, 0), 0, 1};
  return styles;
}

// Sets every type of every symbol. Only symbol 1 differs, in its line colours, price colours and
// scale style; symbols 0 and 2 start alike.
std::array<ChartSymbolStyle, kChartSymbols> DefaultChartSymbolStyles() {
  std::array<ChartSymbolStyle, kChartSymbols> symbols;
  for (int sym = 0; sym < kChartSymbols; ++sym) {
    const bool second = sym == 1;  // the second symbol stands out from the first
    ChartSymbolStyle& s = symbols[sym];
    for (int t = 0; t < kChartTypeCount; ++t) {
      ChartTypeStyle& ts = s.types[t];
      // Relies on the two line types being the first two names in the type list; reordering the
      // names would give these colours to other types.
      const bool line = t < 2;  // Line(Normal), Line(Relative)
      // On white, a line is 5 for the second symbol and 2 for the others; the remaining types get
      // 23 for all symbols.
      ts.dwUpColor[kSchemeWhite] = line ? (second ? 5 : 2) : 23;
      ts.dwUpColor[kSchemeBlack] = line ? (second ? 26 : 5) : 23;
      ts.dwDownColor[kSchemeWhite] = 2;
      ts.dwDownColor[kSchemeBlack] = 5;
      ts.nWidth = 1;
    }
    // The pairs are in ChartScheme order, white first, so text is colour 0 on white and 23 on
    // black.
    s.dwTextColor = {0, 23};
    s.dwPriceColor = second ? std::array<uint32_t, 2>{5, 17} : std::array<uint32_t, 2>{2, 3};
    s.nYScaleStyle = second ? 10 : 11;
  }
  return symbols;
}

void CAppSettings::LoadCustomChart() {
  CRegSettings reg(Store());
  reg.Open(kCustomChart);
  Reader io{reg};
  VisitCustomChart(*this, io);
  // Has to follow the visit, which fills the two switches. Both schemes get the same flags, while
  // the bar colours stay untouched.
  for (ChartHistogramStyle& h : m_chartHistogram) {
    h.bUpFilled = m_bUpVolumeFilled;
    h.bDownFilled = m_bDownVolumeFilled;
  }
}

// The fill flags are saved from m_bUpVolumeFilled and m_bDownVolumeFilled, so a change made only
// in m_chartHistogram is not stored here.
bool CAppSettings::SaveCustomChart() {
  CRegSettings reg(Store());
  reg.Open(kCustomChart);
  Writer io{reg};
  VisitCustomChart(*this, io);
  return Told(section_io::FinishSave(reg, Store(), m_strSaveStatus));
}

void CAppSettings::LoadFullpage() {
  CRegSettings reg(Store());
  reg.Open(kFullpage);
  // The time always falls back to 60.0, whereas the colours below fall back to their members.
  section_io::ReadNumber(reg, "time", &m_dFullpageTime, 60.0);
  // The index is part of the key, "Default Symbol Color0" to "Default Symbol Color2"; the item and
  // static colours follow the same pattern.
  for (int i = 0; i < kFullpageColors; ++i)
    reg.ReadDWord(FormatC("Default Symbol Color%d", i), &m_clrDefaultSymbol[i], m_clrDefaultSymbol[i]);
  for (int i = 0; i < kFullpageColors; ++i)
    reg.ReadDWord(FormatC("Default Item Color%d", i), &m_clrDefaultItem[i], m_clrDefaultItem[i]);
  for (int i = 0; i < kFullpageColors; ++i)
    reg.ReadDWord(FormatC("Default Static Color%d", i), &m_clrDefaultStatic[i], m_clrDefaultStatic[i]);
}

// Mirrors LoadFullpage key for key.
bool CAppSettings::SaveFullpage() {
  CRegSettings reg(Store());
  reg.Open(kFullpage);
  reg.WriteDouble("time", m_dFullpageTime);
  for (int i = 0; i < kFullpageColors; ++i) reg.WriteDWord(FormatC("Default Symbol Color%d", i), m_clrDefaultSymbol[i]);
  for (int i = 0; i < kFullpageColors; ++i) reg.WriteDWord(FormatC("Default Item Color%d", i), m_clrDefaultItem[i]);
  for (int i = 0; i < kFullpageColors; ++i) reg.WriteDWord(FormatC("Default Static Color%d", i), m_clrDefaultStatic[i]);
  return Told(section_io::FinishSave(reg, Store(), m_strSaveStatus));
}
