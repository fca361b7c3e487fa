// Types of the chart-wide defaults kept by the settings object: the default
// parameter list of each study, the drawing tools' looks, the font of a new
// comment, and the look a new chart page starts with.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Default parameter lists, one per study (section "Chart", "<name>
// Parameters"). The order is that of the key table in chart_settings.cpp.
enum StudyParamId : int {
  kParamSMA,
  kParamWMA,
  kParamEMA,
  kParamRSI,
  kParamFSTO,
  kParamSTO,
  kParam2STO,
  kParamMACD,
  kParamMOM,
  kParamDMI,
  kParamPAR,
  kParamBOLL,
  kParamBOLB,
  kParamWAP,
  kParamVOLA,
  kParamPP,
  kParamARBR,
  kParamPSY,
  kParamTRIX,
  kParamCCI,
  kParamPCI,
  kParamHLC,
  kParamMOBV,
  kParamPOSC,
  kParamOSC,
  kParamWMS,
  kParamBIAS,
  kParamATR,
  kParamBWAC,
  kParamBWAO,
  kParamCR,
  kParamDPO,
  kParamEMV,
  kParamMFI,
  kParamSMI,
  kParamBBW,
  kParamST,
  kParamCPK,
  kParamJax,
  kParamMI,
  kParamNVI,
  kParamPVI,
  kParamPVT,
  kParamPROC,
  kParamPCNT,
  kParamSD,
  kParamSI,
  kParamVHF,
  kParamVMACD,
  kParamVOL,
  kParamVROC,
  kParamVR,
  kParamZZ,
  kParamIKH,
  kParamKC,
  kParamFI,
  kParamVD,
  kParamGMMA,
  kParamHPI,
  kParamDON,
  kParamMACDH,
  kParamSpread,
  kParamVAMA,
  kParamIMI,
  kParamUOS,
  kParamRI,
  kParamTSI,
  kParamVIDYA,
  kParamDMA,
  kParamTSI2,
  kParamWSS,
  kParamENV,
  kParam4ATR,
  kParamHMA,
  kParamPPO,
  kParamTEMA,
  kParamAO,
  kParamAdr,
  kStudyParamCount
};

// The value name a study's parameter list is saved under ("SMA Parameters").
const char* StudyParamKey(StudyParamId id);
// The first-start parameter lists.
std::array<std::string, kStudyParamCount> DefaultStudyParams();

// Default alert items, one text per alert slot. Slots 0 to 79 are those
// older settings files hold; the later studies follow up to the last slot.
inline constexpr int kStudyMinderCount = 80;
inline constexpr int kStudyMinderSlotCount = 99;
// The short name of slot 0 to 98 ("SMA"); "<name> Minder" holds its
// default alert items. Null outside that range.
const char* StudyMinderStem(int slot);
inline constexpr int kTradeSignalSystems = 2;  // "F-1", "Swing Trade"
inline constexpr int kRetracementRatios = 9;
inline constexpr int kArcRatios = 3;
inline constexpr int kFanRatios = 3;

// Drawing tools with a look of their own (section "Technical Line").
enum DrawingToolId : int {
  kToolTrend,
  kToolVertical,
  kToolHorizontal,
  kToolEllipse,
  kToolRectangle,
  kToolTriangle,
  kToolPitchfork,
  kToolSimpleRetracement,
  kToolRetracement,
  kToolProjections,
  kToolFan,
  kToolArc,
  kToolTimeZone,
  kToolRaffReg,
  kToolGannLine,
  kToolGannFan,
  kToolGannGrid,
  kDrawingToolCount
};

struct DrawingToolStyle {
  uint32_t dwColor = 23;  // palette index
  int32_t nWidth = 1;     // the projections tool keeps no width
  int32_t nStyle = 0;     // line type
};
std::array<DrawingToolStyle, kDrawingToolCount> DefaultDrawingToolStyles();

// The closed shapes, which may be filled.
enum ClosedShapeId : int { kShapeEllipse, kShapeRectangle, kShapeTriangle, kClosedShapeCount };
struct ShapeFill {
  uint32_t bFill = 0;
  uint32_t dwColor = 23;  // palette index
};

// A font description with the platform font record's fields; the face name
// holds at most 31 characters and its terminating NUL.
struct LogFont {
  static constexpr size_t kFaceSize = 32;
  int32_t lfHeight = -16;
  int32_t lfWidth = 0;
  int32_t lfEscapement = 0;
  int32_t lfOrientation = 0;
  int32_t lfWeight = 400;
  uint8_t lfItalic = 0;
  uint8_t lfUnderline = 0;
  uint8_t lfStrikeOut = 0;
  uint8_t lfCharSet = 1;
  uint8_t lfOutPrecision = 1;
  uint8_t lfClipPrecision = 2;
  uint8_t lfQuality = 1;
  uint8_t lfPitchAndFamily = 49;
  char lfFaceName[kFaceSize] = "Fixedsys";

  std::string_view FaceName() const;
  // False (face name unchanged) when `name` does not fit.
  bool SetFaceName(std::string_view name);
};

// Chart backgrounds: the look of a chart page comes in a white and a black
// scheme.
enum ChartScheme : int { kSchemeWhite, kSchemeBlack, kChartSchemeCount };

// Up to three symbols in one chart, each with a look per chart type.
inline constexpr int kChartSymbols = 3;
inline constexpr int kChartTypeCount = 7;  // Line(Normal) .. Heikin Ashi Candle Stick
// String 10418: the chart type names, also the stems of the per-type keys.
inline constexpr int IDS_CHART_TYPE_NAMES = 10418;

struct ChartTypeStyle {
  std::array<uint32_t, kChartSchemeCount> dwUpColor{};  // palette indexes, by scheme
  std::array<uint32_t, kChartSchemeCount> dwDownColor{};
  int32_t nWidth = 1;
};
struct ChartSymbolStyle {
  std::array<ChartTypeStyle, kChartTypeCount> types;
  std::array<uint32_t, kChartSchemeCount> dwTextColor{};
  std::array<uint32_t, kChartSchemeCount> dwPriceColor{};
  int32_t nYScaleStyle = 0;
};
std::array<ChartSymbolStyle, kChartSymbols> DefaultChartSymbolStyles();

// The histogram bars of the volume, turnover and open-interest chart
// elements, one look per scheme. The colours are 0x00BBGGRR values, not
// palette indexes; a bar whose fill switch is off is outlined in its colour
// and filled with the chart's background.
struct ChartHistogramStyle {
  uint32_t clrUp = 0;
  uint32_t clrDown = 0;
  int32_t bUpFilled = 0;
  int32_t bDownFilled = 1;
};
std::array<ChartHistogramStyle, kChartSchemeCount> DefaultChartHistogramStyles();

// Full pages: default colours of new symbol, item and static-text gadgets.
inline constexpr int kFullpageColors = 3;
