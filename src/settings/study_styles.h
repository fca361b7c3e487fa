// Default line styles of the studies and chart elements (section "Study"):
// per entry a colour (palette index), a line type and a width for each of
// its lines. The study framework copies an entry into a new study's line
// styles and stores a study's styles back into its entry.
#pragma once

#include <array>
#include <cstdint>

enum StudyStyleId : int {
  // five lines
  kStyleSMA,
  kStyleEMA,
  kStyleWMA,
  kStyleIKH,
  kStyleVAMA,
  // ten lines
  kStyleCDP,
  // two lines
  kStyle4ATR,
  // three lines
  kStyleARBR,
  kStyleBOL,
  kStyleCCI,
  kStyleDMI,
  kStyleFSTO,
  kStyleHLC,
  kStyleINV,
  kStyleMAC,
  kStylePPO,
  kStyleST,
  kStyleTEMA,
  kStyleMOM,
  kStylePAR,
  kStylePCI,
  kStylePSY,
  kStyleRSI,
  kStyleSTO,
  kStyleSTO2,
  kStyleTRIX,
  kStyleWMS,
  kStyleOBV,
  kStyleMOBV,
  kStylePOSC,
  kStyleATR,
  kStyleDPO,
  kStyleMI,
  kStyleMFI,
  kStyleNVI,
  kStylePVI,
  kStylePVT,
  kStylePROC,
  kStyleSD,
  kStyleVHF,
  kStyleTP,
  kStyleWC,
  kStyleBIAS,
  kStyleBIAS36,
  kStyleBIAS612,
  kStyleEMV,
  kStyleVOL,
  kStyleVRC,
  kStyleWAD,
  kStyleOSC,
  kStyleAD,
  kStyleCO,
  kStyleWSS,
  kStyleCR,
  kStyleSI,
  kStyleVMACD,
  kStyleVR,
  kStylePCNT,
  kStyleBWAO,
  kStyleBWAC,
  kStyleZZ,
  kStyleKC,
  kStyleBTF,
  kStyleSPD,
  kStyleVD,
  kStyleGMMA,
  kStyleDON,
  kStyleENV,
  // one line
  kStyleIMI,
  kStyleUOS,
  kStyleRI,
  kStyleTSI,
  kStyleTSI2,
  kStyleCMO,
  kStyleVIDYA,
  kStyleDMA,
  kStyleAMA,
  kStyleSRHigh,
  kStyleSRLow,
  kStyleSMI,
  kStyleHMA,
  kStyleBBW,
  kStyleHPI,
  kStyleFI,
  kStyleBOLB,
  kStyleWAP,
  kStyleMACDHistogram,
  kStyleCPK,
  kStyleAroonUp,
  kStyleAroonDown,
  kStyleJax,
  kStyleJaxJ,
  kStyleJaxA,
  kStyleJaxX,
  kStyleAdrUpper,
  kStyleAdrLower,
  // named lines: PP (R2 R1 PP S1 S2 R3 S3), OHLP (Open High Low Previous Close)
  kStylePP,
  kStyleOHLP,
  // chart elements; "Interval Volume" keeps a third colour, that of falling bars
  kStyleVolume,
  kStyleIntervalVolume,
  kStyleTurnover,
  kStyleIntervalTurnover,
  kStyleOpenInterest,
  kStyleIntervalOpenInterest,
  kStudyStyleCount
};

struct StudyStyleSet {
  static constexpr int kMaxLines = 10;
  std::array<int32_t, kMaxLines> color{};  // palette index
  std::array<int32_t, kMaxLines> style{};  // line type 0-8
  std::array<int32_t, kMaxLines> width{};  // pen width in pixels
};

// kStyleIntervalVolume has two lines and keeps the colour of falling bars
// after them, at this index of its colours.
inline constexpr int kIntervalVolumeDownColor = 2;
inline constexpr int kMACBarFlagLines = 3;

// Number of lines of an entry (the chart elements have two colours but one
// line type and width, except the interval volume), and the stem of its value names ("SMA",
// "SR High", "Interval Volume").
int StudyStyleLineCount(StudyStyleId id);
const char* StudyStyleStem(StudyStyleId id);

std::array<StudyStyleSet, kStudyStyleCount> DefaultStudyStyles();
