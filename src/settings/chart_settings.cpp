// Sections "Chart" (study parameters and alert items, ratios, the comment
// and mark looks) and "Technical Line" (drawing tools).
#include <cstring>

#include "platform/format.h"
#include "settings/app_settings.h"
#include "settings/reg_settings.h"
#include "settings/section_io.h"

namespace {

// Moves the chart defaults between the settings store and members of CAppSettings: study parameter
// texts, alert items, ratios, the comment and mark looks, and the drawing tools' styles. Tables of
// key names drive the loops, and each save method writes the same key names that its load method
// reads, so a renamed key must change on both sides. LoadChart and LoadDrawingToolStyles pass the
// member's current value as the default, so the first-start values must be in the members before
// they run. LoadCommentShape and LoadMarks use fixed defaults instead and need no such
// preparation. Each save ends in section_io::FinishSave, whose outcome goes through Told to the
// caller.
constexpr const char* kChart = "Chart";
constexpr const char* kTechnicalLine = "Technical Line";

// Parameter lists are kept as plain text in which each entry, the last one too, ends with a comma.
// This one has 13 entries and is shared by SMA, WMA, EMA and VAMA, so an edit here changes the
// first-start list of all four.
constexpr const char* kMovingAverageParams = "T,T,T,T,T,9,18,27,50,100,0,0,3,";

// One row ties a study's enum value to its stored key name and its first-start list. The strings
// are literals, so the pointers stay valid for the whole run.
struct ParamKey {
  StudyParamId id;
  // Part of the stored format: a changed name would no longer find the value saved under the old
  // one.
  const char* key;
  const char* def;
};

// In StudyParamId order.
constexpr ParamKey kParamKeys[] = {
    {kParamSMA, "SMA Parameters", kMovingAverageParams},
    {kParamWMA, "WMA Parameters", kMovingAverageParams},
    {kParamEMA, "EMA Parameters", kMovingAverageParams},
    {kParamRSI, "RSI Parameters", "9,6,0,"},
    {kParamFSTO, "FSTO Parameters", "9,3,3,"},
    {kParamSTO, "STO Parameters", "9,3,3,"},
    {kParam2STO, "2STO Parameters", "9,3,3,"},
    {kParamMACD, "MACD Parameters", "12,26,12,"},
    {kParamMOM, "MOM Parameters", "9,6,1,"},
    {kParamDMI, "DMI Parameters", "14,14,"},
    {kParamPAR, "PAR Parameters", "14,0.2,0.02,"},
    {kParamBOLL, "BOLL Parameters", "21,2,0,0,3,"},
    {kParamBOLB, "BOLB Parameters", "21,2,"},
    {kParamWAP, "WAP Parameters", "3,"},
    {kParamVOLA, "VOLA Parameters", "10,"},
    {kParamPP, "PP Parameters", "4,0,0,3,"},
    {kParamARBR, "ARBR Parameters", "26,"},
    {kParamPSY, "PSY Parameters", "12,"},
    {kParamTRIX, "TRIX Parameters", "12,9,"},
    {kParamCCI, "CCI Parameters", "14,"},
    {kParamPCI, "PCI Parameters", "10,"},
    {kParamHLC, "HLC Parameters", "12,"},
    {kParamMOBV, "MOBV Parameters", "10,14,"},
    {kParamPOSC, "POSC Parameters", "10,30,0,"},
    {kParamOSC, "OSC Parameters", "10,"},
    {kParamWMS, "WMS Parameters", "12,"},
    {kParamBIAS, "BIAS Parameters", "10,"},
    {kParamATR, "ATR Parameters", "14,"},
    {kParamBWAC, "BWAC Parameters", "5,34,"},
    {kParamBWAO, "BWAO Parameters", "5,34,"},
    {kParamCR, "CR Parameters", "14,"},
    {kParamDPO, "DPO Parameters", "20,"},
    {kParamEMV, "EMV Parameters", "14,"},
    {kParamMFI, "MFI Parameters", "14,"},
    {kParamSMI, "SMI Parameters", "9,3,3,6,0,"},
    {kParamBBW, "BBW Parameters", "21,2,0,0,3,"},
    {kParamST, "ST Parameters", "10,3,"},
    {kParamCPK, "CPK Parameters", "14,11,10,"},
    {kParamJax, "Jax Parameters", "30,"},
    {kParamMI, "MI Parameters", "14,"},
    {kParamNVI, "NVI Parameters", "3,"},
    {kParamPVI, "PVI Parameters", "3,"},
    {kParamPVT, "PVT Parameters", "3,"},
    {kParamPROC, "PROC Parameters", "12,0,0,6,1,"},
    {kParamPCNT, "PCNT Parameters", "12,0,0,6,1,"},
    {kParamSD, "SD Parameters", "5,3,1,"},
    {kParamSI, "SI Parameters", "14,"},
    {kParamVHF, "VHF Parameters", "28,3,"},
    {kParamVMACD, "VMACD Parameters", "12,26,12,"},
    {kParamVOL, "VOL Parameters", "10,10,"},
    {kParamVROC, "VROC Parameters", "12,0,0,6,1,"},
    {kParamVR, "VR Parameters", "14,"},
    {kParamZZ, "ZZ Parameters", "3,5,0,"},
    {kParamIKH, "IKH Parameters", "9,26,52,26,26,"},
    {kParamKC, "KC Parameters", "10,2,5,1,10,0,"},
    {kParamFI, "FI Parameters", "13,2,"},
    {kParamVD, "VD Parameters", "1,"},
    {kParamGMMA, "GMMA Parameters", "3,5,8,10,12,15,30,35,40,45,50,60,0,0,3,"},
    {kParamHPI, "HPI Parameters", "100,10,"},
    {kParamDON, "DON Parameters", "10,1,"},
    {kParamMACDH, "MACDH Parameters", "12,26,9,"},
    {kParamSpread, "Spread Parameters", "12,"},
    {kParamVAMA, "VAMA Parameters", kMovingAverageParams},
    {kParamIMI, "IMI Parameters", "7,"},
    {kParamUOS, "UOS Parameters", "7,14,28,"},
    {kParamRI, "RI Parameters", "5,3,"},
    {kParamTSI, "TSI Parameters", "10,3,5,"},
    {kParamVIDYA, "VIDYA Parameters", "9,3,5,"},
    {kParamDMA, "DMA Parameters", "10,60,10,"},
    {kParamTSI2, "TSI2 Parameters", "3,5,21,1,3,1,"},
    {kParamWSS, "WSS Parameters", "13,8,5,8,5,3,4,"},
    {kParamENV, "ENV Parameters", "25,3.0,0,0,3,"},
    {kParam4ATR, "4ATR Parameters", "14,"},
    {kParamHMA, "HMA Parameters", "16,"},
    {kParamPPO, "PPO Parameters", "12,26,9,"},
    {kParamTEMA, "TEMA Parameters", "14,"},
    {kParamAO, "AO Parameters", "25,"},
    {kParamAdr, "Adr Parameters", "5,"},
};
// A StudyParamId added without a row here, or a row without an id, stops the build. Together with
// the order check below this lets kParamKeys be indexed directly by id.
static_assert(std::size(kParamKeys) == kStudyParamCount);

// Compares each row's id with its position at compile time, so kParamKeys[id] is the row of that
// id. The size check alone would accept two swapped rows, and StudyParamKey would then return the
// wrong study's key.
constexpr bool ParamKeysInOrder() {
  for (size_t i = 0; i < std::size(kParamKeys); ++i)
    if (kParamKeys[i].id != static_cast<StudyParamId>(i)) return false;
  return true;
}
static_assert(ParamKeysInOrder());

// Older versions read this list under a misspelt name while writing it
// under the right one; a file may hold either.
constexpr const char* kVolaOldKey = "VALA Parameters";

// Short names of the studies 0 to 79; "<name> Minder" holds the study's
// default alert items.
constexpr const char* kMinderStems[kStudyMinderCount] = {
    "SMA", "WMA",  "EMA", "RSI",   "STO",  "FSTO", "MAC",  "MOM",    "INV",     "DMI",  "PAR",   "BOL",  "WMS", "ARBR",
    "PSY", "TRIX", "PCI", "HLC",   "CCI",  "OBC",  "MOBV", "POSC",   "ATR",     "DPO",  "MI",    "MFI",  "NVI", "PVI",
    "PVT", "PRC",  "SD",  "VHF",   "TP",   "WC",   "BIAS", "BIAS36", "BIAS612", "EMV",  "VOL",   "VRC",  "WAD", "OSC",
    "CDP", "AD",   "CR",  "SI",    "VMAC", "VR",   "PCNT", "BWAO",   "BWAC",    "STO2", "CO",    "WSS",  "ZZ",  "IKH",
    "KC",  "BTF",  "SPD", "VD",    "GMMA", "HPI",  "FI",   "BOLB",   "WAP",     "DON",  "MACDH", "VAMA", "IMI", "UOS",
    "PP",  "RI",   "TSI", "VIDYA", "DMA",  "TSI2", "CMO",  "ATR4",   "OHLP",    "SMI",
};
// The slots after them, which older files do not hold: the later studies,
// the volume kinds and the user formula.
constexpr const char* kLaterMinderStems[kStudyMinderSlotCount - kStudyMinderCount] = {
    "HMA",
    "BBW",
    "PPO",
    "ST",
    "AO",
    "CPK",
    "TEMA",
    "JAX",
    "ADR",
    "Volume",
    "Interval Volume",
    "Turnover",
    "Interval Turnover",
    "Open Interest",
    "Interval Open Interest",
    "SR",
    "ENV",
    "V3GoI",
    "Formula",
};

}  // namespace

// Joins the two stem tables into one slot range. Slot 79 gives "SMI" from the first table; slot 80
// becomes index 0 of the second and gives "HMA"; slot 98 becomes index 18 and gives "Formula".
// Slots are not StudyParamId values: slot 4 is "STO", while parameter id 4 is kParamFSTO.
const char* StudyMinderStem(int slot) {
  if (slot >= 0 && slot < kStudyMinderCount) return kMinderStems[slot];
  if (slot >= kStudyMinderCount && slot < kStudyMinderSlotCount) return kLaterMinderStems[slot - kStudyMinderCount];
  return nullptr;
}

namespace {

// The slot must lie in 0 to 98, because a std::string cannot be built from the null pointer
// StudyMinderStem returns outside that range. The loops in LoadChart and SaveChart keep to this
// bound. Slot 0 gives "SMA Minder".
std::string MinderKey(int slot) { return std::string(StudyMinderStem(slot)) + " Minder"; }

// Full key names, indexed by trade signal system; unlike the stems above, nothing is appended to
// them.
constexpr const char* kTradeSignalKeys[kTradeSignalSystems] = {"F-1 Parameters", "Swing Trade Parameters"};

// Drawing tools, in DrawingToolId order: the stem of "<stem> Color",
// "<stem> Width" and "<stem> Style".
constexpr const char* kToolStems[kDrawingToolCount] = {
    "Trend",
    "Vertical",
    "Horizontal",
    "Ellipse",
    "Rectangle",
    "Triangle",
    "Andrew's Pitchfork",
    "Simple Retracement",
    "Retracement",
    "Projections",
    "Fan",
    "Arc",
    "Time Zone",
    "Raff Reg",
    "Gann Line",
    "Gann Fan",
    "Gann Grid",
};
// In ClosedShapeId order, which differs from DrawingToolId: the ellipse is shape 0 but tool 3. The
// stems repeat those of kToolStems, and the suffixes keep the keys apart, as in "Ellipse Color"
// for the tool and "Ellipse Fill Color" for the shape.
constexpr const char* kShapeStems[kClosedShapeCount] = {"Ellipse", "Rectangle", "Triangle"};

// Asked by both the load and the save of the tool styles, so a "Projections Width" key is neither
// read nor written and that tool's nWidth member keeps whatever it held.
bool ToolHasWidth(int tool) { return tool != kToolProjections; }

}  // namespace

// ---------------------------------------------------------------- defaults

const char* StudyParamKey(StudyParamId id) { return id >= 0 && id < kStudyParamCount ? kParamKeys[id].key : ""; }

// Fills each slot by the row's own id. As the table is checked to hold every id once, no slot is
// left as an empty string.
std::array<std::string, kStudyParamCount> DefaultStudyParams() {
  std::array<std::string, kStudyParamCount> params;
  for (const ParamKey& k : kParamKeys) params[k.id] = k.def;
  return params;
}

// Starts from the member initializers of DrawingToolStyle (colour 23, width 1, style 0) and
// changes only what differs.
std::array<DrawingToolStyle, kDrawingToolCount> DefaultDrawingToolStyles() {
  std::array<DrawingToolStyle, kDrawingToolCount> tools;
  // The single exception among the tools: its first-start width is 0, not 1.
  tools[kToolSimpleRetracement].nWidth = 0;
  return tools;
}

// The length search stops at kFaceSize, so even a buffer without a terminating NUL is not read
// past its end. The result is a view into this object and must not outlive it or a later change of
// the name.
std::string_view LogFont::FaceName() const { return std::string_view(lfFaceName, strnlen(lfFaceName, kFaceSize)); }

// Accepts up to 31 characters, since the 32nd byte is needed for the NUL. A name with a NUL inside
// is refused too, as FaceName would return only the part before it. The checks come before any
// write, which is what keeps the old name intact on failure.
bool LogFont::SetFaceName(std::string_view name) {
  if (name.size() >= kFaceSize || name.find('\0') != std::string_view::npos) return false;
  // Clearing the whole buffer supplies the terminating NUL and removes the tail of a longer
  // earlier name. It also means that the argument must not be a view of this same buffer, since it
  // would be wiped before the copy.
  std::memset(lfFaceName, 0, kFaceSize);
  std::memcpy(lfFaceName, name.data(), name.size());
  return true;
}

// ---------------------------------------------------------------- "Chart"

void CAppSettings::LoadChart() {
  {
    // The inner block ends this reader's life before LoadDrawingToolStyles makes its own for
    // another section of the same store.
    CRegSettings reg(Store());
    reg.Open(kChart);
    // A slot whose key is absent, as the later ones are in older files, keeps its present text.
    // The default is passed as a separate copy, so it does not refer to the string being written.
    for (int i = 0; i < kStudyMinderSlotCount; ++i)
      reg.ReadString(MinderKey(i), &m_strStudyMinders[i], std::string(m_strStudyMinders[i]));
    for (int i = 0; i < kTradeSignalSystems; ++i)
      reg.ReadString(kTradeSignalKeys[i], &m_strTradeSignalParams[i], std::string(m_strTradeSignalParams[i]));
    // The table supplies both the key and the member's index, so a new study needs only an enum
    // value and a row to be loaded and saved.
    for (const ParamKey& k : kParamKeys) {
      std::string& member = m_strStudyParams[k.id];
      // Only this study has two possible key names; the old one is looked up here and never
      // written by SaveChart.
      if (k.id == kParamVOLA)
        section_io::ReadStringEither(reg, k.key, kVolaOldKey, &member, member);
      else
        reg.ReadString(k.key, &member, std::string(member));
    }
    // One loop serves the fan and the arc ratios because kFanRatios and kArcRatios are both 3. If
    // either count changes, the loop must be split here and in SaveChart. The keys run from
    // "FanPara0" to "FanPara2" and from "ArcsPara0" to "ArcsPara2".
    for (int i = 0; i < kFanRatios; ++i) {
      section_io::ReadNumber(reg, FormatC("FanPara%d", i), &m_dFanRatios[i], m_dFanRatios[i]);
      section_io::ReadNumber(reg, FormatC("ArcsPara%d", i), &m_dArcRatios[i], m_dArcRatios[i]);
    }
    // Nine ratios, "RetracementPara0" to "RetracementPara8"; the index is part of the key, so the
    // array's order is part of the stored format.
    for (int i = 0; i < kRetracementRatios; ++i)
      section_io::ReadNumber(reg, FormatC("RetracementPara%d", i), &m_dRetracementRatios[i], m_dRetracementRatios[i]);
    reg.ReadInt("Point", &m_nPoint, m_nPoint);
    section_io::ReadNumber(reg, "PointValue", &m_dPointValue, m_dPointValue);
  }
  // Loading the chart defaults brings in the "Technical Line" section as well. SaveChart writes
  // only "Chart", so a changed tool style is stored by SaveDrawingToolStyles.
  LoadDrawingToolStyles();
}

// Writes every value whether or not it differs from its default, under the keys LoadChart reads.
// The comment and mark looks share the section but have save methods of their own.
bool CAppSettings::SaveChart() {
  CRegSettings reg(Store());
  reg.Open(kChart);
  for (int i = 0; i < kStudyMinderSlotCount; ++i) reg.WriteString(MinderKey(i), m_strStudyMinders[i]);
  for (int i = 0; i < kTradeSignalSystems; ++i) reg.WriteString(kTradeSignalKeys[i], m_strTradeSignalParams[i]);
  // Each list goes out under its table key, so the VOLA list is stored under the right spelling
  // even if it was read from the old one.
  for (const ParamKey& k : kParamKeys) reg.WriteString(k.key, m_strStudyParams[k.id]);
  for (int i = 0; i < kFanRatios; ++i) {
    reg.WriteDouble(FormatC("FanPara%d", i), m_dFanRatios[i]);
    reg.WriteDouble(FormatC("ArcsPara%d", i), m_dArcRatios[i]);
  }
  for (int i = 0; i < kRetracementRatios; ++i)
    reg.WriteDouble(FormatC("RetracementPara%d", i), m_dRetracementRatios[i]);
  reg.WriteInt("Point", m_nPoint);
  reg.WriteDouble("PointValue", m_dPointValue);
  // FinishSave gets the section, the store and the status text in one call, and must come after
  // the last write.
  return Told(section_io::FinishSave(reg, Store(), m_strSaveStatus));
}

// ---------------------------------------------------------------- comment

void CAppSettings::LoadCommentShape() {
  // Restores the look of a new comment. The defaults are fixed, so an absent key puts its member
  // back to the built-in value and does not keep what the member held before.
  CRegSettings reg(Store());
  reg.Open(kChart);
  // A default-built LogFont is the one source of the font defaults, such as height -16 and weight
  // 400; changing its initializers changes what an absent key loads.
  const LogFont def;
  reg.ReadLong("AnchorToData", &m_bCommentAnchorToData, 1);
  LogFont& lf = m_lfComment;
  reg.ReadInt("LOGFONT.lfHeight", &lf.lfHeight, def.lfHeight);
  reg.ReadInt("LOGFONT.lfWidth", &lf.lfWidth, def.lfWidth);
  reg.ReadInt("LOGFONT.lfEscapement", &lf.lfEscapement, def.lfEscapement);
  reg.ReadInt("LOGFONT.lfOrientation", &lf.lfOrientation, def.lfOrientation);
  reg.ReadInt("LOGFONT.lfWeight", &lf.lfWeight, def.lfWeight);
  // The eight one-byte fields go through ReadByte because their members are uint8_t, while
  // SaveCommentShape stores them as shorts.
  section_io::ReadByte(reg, "LOGFONT.lfItalic", &lf.lfItalic, def.lfItalic);
  section_io::ReadByte(reg, "LOGFONT.lfUnderline", &lf.lfUnderline, def.lfUnderline);
  section_io::ReadByte(reg, "LOGFONT.lfStrikeOut", &lf.lfStrikeOut, def.lfStrikeOut);
  section_io::ReadByte(reg, "LOGFONT.lfCharSet", &lf.lfCharSet, def.lfCharSet);
  section_io::ReadByte(reg, "LOGFONT.lfOutPrecision", &lf.lfOutPrecision, def.lfOutPrecision);
  section_io::ReadByte(reg, "LOGFONT.lfClipPrecision", &lf.lfClipPrecision, def.lfClipPrecision);
  section_io::ReadByte(reg, "LOGFONT.lfQuality", &lf.lfQuality, def.lfQuality);
  section_io::ReadByte(reg, "LOGFONT.lfPitchAndFamily", &lf.lfPitchAndFamily, def.lfPitchAndFamily);
  // Read into a string first, so that the length can be checked before anything reaches the
  // fixed-size field.
  std::string face;
  reg.ReadString("LOGFONT.lfFaceName", &face, def.FaceName());
  // A name too long for the face-name field would be cut into a name no
  // font has; the default face is the better choice.
  if (!lf.SetFaceName(face)) lf.SetFaceName(def.FaceName());
  // The remaining values are not part of the font record. Their defaults are written out here, so
  // a first start and a missing key give the same look.
  reg.ReadDWord("CommentColor", &m_clrComment, 0x00FF0000);
  reg.ReadDWord("FrameColorIndex", &m_nCommentFrameColor, 23);
  reg.ReadLong("FrameStyle", &m_nCommentFrameStyle, 0);
  reg.ReadLong("FrameLineWidth", &m_nCommentFrameWidth, 1);
  reg.ReadDWord("FillColorIndex", &m_nCommentFillColor, 27);
  reg.ReadLong("Comment Shape", &m_nCommentShape, 0);
}

// The counterpart of LoadCommentShape, with the same keys in the same order.
bool CAppSettings::SaveCommentShape() {
  CRegSettings reg(Store());
  reg.Open(kChart);
  const LogFont& lf = m_lfComment;
  reg.WriteLong("AnchorToData", m_bCommentAnchorToData);
  reg.WriteInt("LOGFONT.lfHeight", lf.lfHeight);
  reg.WriteInt("LOGFONT.lfWidth", lf.lfWidth);
  reg.WriteInt("LOGFONT.lfEscapement", lf.lfEscapement);
  reg.WriteInt("LOGFONT.lfOrientation", lf.lfOrientation);
  reg.WriteInt("LOGFONT.lfWeight", lf.lfWeight);
  // The byte fields are widened to shorts without loss: a pitch and family of 49 is stored as 49.
  reg.WriteShort("LOGFONT.lfItalic", lf.lfItalic);
  reg.WriteShort("LOGFONT.lfUnderline", lf.lfUnderline);
  reg.WriteShort("LOGFONT.lfStrikeOut", lf.lfStrikeOut);
  reg.WriteShort("LOGFONT.lfCharSet", lf.lfCharSet);
  reg.WriteShort("LOGFONT.lfOutPrecision", lf.lfOutPrecision);
  reg.WriteShort("LOGFONT.lfClipPrecision", lf.lfClipPrecision);
  reg.WriteShort("LOGFONT.lfQuality", lf.lfQuality);
  reg.WriteShort("LOGFONT.lfPitchAndFamily", lf.lfPitchAndFamily);
  // FaceName gives just the characters before the NUL, so the padding of the 32-byte field is not
  // stored.
  reg.WriteString("LOGFONT.lfFaceName", lf.FaceName());
  reg.WriteDWord("CommentColor", m_clrComment);
  reg.WriteDWord("FrameColorIndex", m_nCommentFrameColor);
  reg.WriteLong("FrameStyle", m_nCommentFrameStyle);
  reg.WriteLong("FrameLineWidth", m_nCommentFrameWidth);
  reg.WriteDWord("FillColorIndex", m_nCommentFillColor);
  reg.WriteLong("Comment Shape", m_nCommentShape);
  return Told(section_io::FinishSave(reg, Store(), m_strSaveStatus));
}

// ---------------------------------------------------------------- marks

void CAppSettings::LoadMarks() {
  // Like the comment look, the marks load with fixed defaults, so calling this again drops changes
  // that were not saved for any key the store lacks.
  CRegSettings reg(Store());
  reg.Open(kChart);
  // Older versions wrote "MarkAnchorFlag" but read "MarkAnchorFla".
  section_io::ReadLongEither(reg, "MarkAnchorFlag", "MarkAnchorFla", &m_bMarkAnchor, 1);
  reg.ReadInt("MarkDownArrowLong", &m_nMarkDownArrowLong, 12);
  reg.ReadInt("MarkDownArrowHeight", &m_nMarkDownArrowHeight, 7);
  reg.ReadInt("MarkDownArrowWidth", &m_nMarkDownArrowWidth, 4);
  reg.ReadInt("MarkUpArrowLong", &m_nMarkUpArrowLong, 12);
  reg.ReadInt("MarkUpArrowHeight", &m_nMarkUpArrowHeight, 7);
  // The key says "UpDown" but holds the width of the up arrow only; the down arrow has
  // "MarkDownArrowWidth". SaveMarks uses the same name, so the two must be changed together or not
  // at all.
  reg.ReadInt("MarkUpDownArrowWidth", &m_nMarkUpArrowWidth, 4);
  // Down marks start with colour 23 for border and fill, up marks with colour 3.
  reg.ReadDWord("MarkDownArrowBorderColorIndex", &m_nMarkDownBorderColor, 23);
  reg.ReadDWord("MarkDownArrowFillColorIndex", &m_nMarkDownFillColor, 23);
  reg.ReadDWord("MarkUpArrowBorderColorIndex", &m_nMarkUpBorderColor, 3);
  reg.ReadDWord("MarkUpArrowFillColorIndex", &m_nMarkUpFillColor, 3);
}

bool CAppSettings::SaveMarks() {
  CRegSettings reg(Store());
  reg.Open(kChart);
  // Written under the full name only; the shortened one is just an alternative for reading.
  reg.WriteLong("MarkAnchorFlag", m_bMarkAnchor);
  reg.WriteInt("MarkDownArrowLong", m_nMarkDownArrowLong);
  reg.WriteInt("MarkDownArrowHeight", m_nMarkDownArrowHeight);
  reg.WriteInt("MarkDownArrowWidth", m_nMarkDownArrowWidth);
  reg.WriteInt("MarkUpArrowLong", m_nMarkUpArrowLong);
  reg.WriteInt("MarkUpArrowHeight", m_nMarkUpArrowHeight);
  reg.WriteInt("MarkUpDownArrowWidth", m_nMarkUpArrowWidth);
  reg.WriteDWord("MarkDownArrowBorderColorIndex", m_nMarkDownBorderColor);
  reg.WriteDWord("MarkDownArrowFillColorIndex", m_nMarkDownFillColor);
  reg.WriteDWord("MarkUpArrowBorderColorIndex", m_nMarkUpBorderColor);
  reg.WriteDWord("MarkUpArrowFillColorIndex", m_nMarkUpFillColor);
  return Told(section_io::FinishSave(reg, Store(), m_strSaveStatus));
}

// ---------------------------------------------------------------- "Technical Line"

void CAppSettings::LoadDrawingToolStyles() {
  // Runs at the end of LoadChart and opens its own section. Each value falls back to what the
  // member holds, such as the styles from DefaultDrawingToolStyles.
  CRegSettings reg(Store());
  reg.Open(kTechnicalLine);
  reg.ReadLong("Extension", &m_bExtension, m_bExtension);
  reg.ReadLong("Extension Simple", &m_bExtensionSimple, m_bExtensionSimple);
  reg.ReadLong("Horizontal Draw Value", &m_bHorizontalDrawValue, m_bHorizontalDrawValue);
  reg.ReadLong("Extend Trend", &m_bExtendTrend, m_bExtendTrend);
  // The loop index is both the DrawingToolId and the position in kToolStems, so the two orders
  // must match; tool 0 reads "Trend Color".
  for (int t = 0; t < kDrawingToolCount; ++t)
    reg.ReadDWord(std::string(kToolStems[t]) + " Color", &m_drawingTools[t].dwColor, m_drawingTools[t].dwColor);
  // Fills are indexed by ClosedShapeId, not by tool, so m_shapeFills[0] belongs to
  // m_drawingTools[3], the ellipse.
  for (int s = 0; s < kClosedShapeCount; ++s) {
    reg.ReadDWord(std::string(kShapeStems[s]) + " Fill", &m_shapeFills[s].bFill, m_shapeFills[s].bFill);
    reg.ReadDWord(std::string(kShapeStems[s]) + " Fill Color", &m_shapeFills[s].dwColor, m_shapeFills[s].dwColor);
  }
  // Colours, widths and styles each have a pass of their own, in the same order as
  // SaveDrawingToolStyles writes them.
  for (int t = 0; t < kDrawingToolCount; ++t)
    if (ToolHasWidth(t))
      reg.ReadLong(std::string(kToolStems[t]) + " Width", &m_drawingTools[t].nWidth, m_drawingTools[t].nWidth);
  for (int t = 0; t < kDrawingToolCount; ++t)
    reg.ReadLong(std::string(kToolStems[t]) + " Style", &m_drawingTools[t].nStyle, m_drawingTools[t].nStyle);
}

// Stores the whole "Technical Line" section; no other save method here touches it.
bool CAppSettings::SaveDrawingToolStyles() {
  CRegSettings reg(Store());
  reg.Open(kTechnicalLine);
  reg.WriteLong("Extension", m_bExtension);
  reg.WriteLong("Extension Simple", m_bExtensionSimple);
  reg.WriteLong("Horizontal Draw Value", m_bHorizontalDrawValue);
  reg.WriteLong("Extend Trend", m_bExtendTrend);
  for (int t = 0; t < kDrawingToolCount; ++t)
    reg.WriteDWord(std::string(kToolStems[t]) + " Color", m_drawingTools[t].dwColor);
  for (int s = 0; s < kClosedShapeCount; ++s) {
    reg.WriteDWord(std::string(kShapeStems[s]) + " Fill", m_shapeFills[s].bFill);
    reg.WriteDWord(std::string(kShapeStems[s]) + " Fill Color", m_shapeFills[s].dwColor);
  }
  // Skips the same tool as the load, so no key is written that would never be read back.
  for (int t = 0; t < kDrawingToolCount; ++t)
    if (ToolHasWidth(t)) reg.WriteLong(std::string(kToolStems[t]) + " Width", m_drawingTools[t].nWidth);
  for (int t = 0; t < kDrawingToolCount; ++t)
    reg.WriteLong(std::string(kToolStems[t]) + " Style", m_drawingTools[t].nStyle);
  return Told(section_io::FinishSave(reg, Store(), m_strSaveStatus));
}
