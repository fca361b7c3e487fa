// The program's one settings object. Every part of the program reads the
// members directly, changes them in place and calls the save operation of
// the section concerned. Members that belong to no section (the run-time
// texts) are filled by the login and the connection status window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/chart_settings.h"
#include "settings/study_styles.h"

class CRegistryStore;

// Where a failed settings save is told to the user (the shell shows it in
// the main window's status bar).
class ISettingsSaveReport {
 public:
  virtual ~ISettingsSaveReport() = default;
  virtual void OnSettingsNotSaved(const std::string& reason) = 0;
};

class CAppSettings {
 public:
  static constexpr int kListSlots = 5;    // server and dial lists
  static constexpr int kStoredSlots = 3;  // of which the first three are stored

  // Server host names of a first start (placeholders until the service's
  // real host names are configured).
  static constexpr const char* kDefaultServer1 = "quote1.larkspire.example";
  static constexpr const char* kDefaultServer2 = "quote2.larkspire.example";

  CAppSettings();

  // Section "General". LoadGeneral keeps a member's value for a missing key,
  // forces the connection type to 1 and sets the dial, network and profile
  // entry names. SaveGeneral returns false when the file could not be
  // written or a password could not be kept safely (see m_strSaveStatus).
  // Every save of a section tells a failure itself (see SetSaveReport), so
  // a caller needs the result only to act on it.
  void LoadGeneral();
  bool SaveGeneral();
  // Section "ProxySetting".
  void LoadProxy();
  bool SaveProxy();

  // ---- change notification ----
  // Readers that keep their own copy of a setting (the interface language,
  // the exchange time zone, ...) subscribe here instead of reading the
  // member once. An observer of a section and key ("" for every key of the
  // section) is called after a load or save of that section, or after
  // NotifyChanged names it, on the thread that made the change.
  using SettingObserver = std::function<void(const CAppSettings&)>;
  int Subscribe(std::string_view section, std::string_view key, SettingObserver observer);
  void Unsubscribe(int id);
  // `key` "" says the whole section may have changed.
  void NotifyChanged(std::string_view section, std::string_view key = {});

  // Tests and tools: the store the sections are kept in (null: the
  // program's own store).
  void SetRegistryStore(CRegistryStore* store) { m_pStore = store; }

  // Where failed saves are told (null: the log only). A failure is told
  // once: the same reason again is not repeated until a save succeeds. The
  // members keep the values that could not be written, so the next save
  // writes them.
  void SetSaveReport(ISettingsSaveReport* report) { m_pSaveReport = report; }
  ISettingsSaveReport* GetSaveReport() const { return m_pSaveReport; }

  // ---- section "General" ----
  int32_t m_nLanguage = 1;     // "Language": 1 English, 2 Traditional, 3 Simplified Chinese
  int32_t m_nGMT = -480;       // "GMT": minutes, sign inverted (-480 is UTC+8)
  int32_t m_nPort = 1;         // "Port": COM port number
  int32_t m_nSpeed = 38400;    // "Speed": serial speed
  int32_t m_nHostPort = 4200;  // "Host Port": server port when an address has none (443, 80 or 4200)
  int16_t m_nType = 1;         // "Type": connection type, always 1 after a load
  // "ConnList": the internet server addresses, tried in turn. Slots 0-2 are
  // stored; an empty slot is saved as one blank (and becomes one here).
  std::array<std::string, kListSlots> m_strConnList;
  // "DialList": telephone numbers, stored like the server list.
  std::array<std::string, kListSlots> m_strDialList;
  std::string m_strModemInit;       // "Modem Init"
  std::string m_strDialDest;        // "Dial Dest"
  std::string m_strNetVariable;     // "NetVariable": the subscriber's login text (kept in the secret store)
  int32_t m_bAutoConnect = 1;       // "Auto Connect"
  int32_t m_bUseCache = 1;          // "Use Cache System": history replies go to the data cache
  uint32_t m_dwMarketType = 0;      // "Market Type": 0 HK, 1 SG, 2 KL, 3 SZ, 4 SH; above 4 loads as 4
  int32_t m_nNewsLanguage = 0;      // "News Language": 0 as the interface, 1-3; others load as 0
  std::string m_strExportHost;      // "Export Host"
  int16_t m_nExportPort = 4200;     // "Export Port"
  int16_t m_nExportCom = 1;         // "Export Com"
  uint16_t m_nExportSpeed = 38400;  // "Export Speed"
  uint32_t m_nExportMethod = 4;     // "Export Method": stored as 16 bits
  int16_t m_nExportFormat = 0;      // "Export Format"
  // "Export Handshake": the text a companion program's handshake must carry
  // before the export window answers it.
  std::string m_strExportHandshake = "Nkoz yxTgznlopdx.";
  int32_t m_bUpdateTicker = 0;                  // "Update Ticker"
  int32_t m_bEnableAutoUpdate = 1;              // "Enable Auto Update"
  int32_t m_nCachePort = 8400;                  // "Cache System Listening Port"
  int32_t m_bAlarm = 0;                         // "Alarm": sound for alert updates
  int32_t m_bMinder = 0;                        // "Minder"
  int16_t m_nFrequency = 1300;                  // "Frequency": alert beep, hertz
  int16_t m_nInterval = 50;                     // "Interval": alert beep, milliseconds
  std::string m_strWorkspace = "corvanti.wsp";  // "Workspace": a bare file name
  // Server notices and program updates.
  std::string m_strSupportPhone;                           // "Support Phone": replaced in notices for some subscribers
  std::string m_strAltSupportPhone;                        // "Alternate Support Phone"
  std::string m_strHostMapHost = "www.larkspire.example";  // "Host Map Host": web host of the host map
  std::string m_strUpdateSigningKey;  // "Update Signing Key": hex public key; empty refuses program updates
  // Company texts and web pages: loaded with fixed defaults, never saved.
  std::string m_strShortEnglish, m_strLongEnglish, m_strShortBig5, m_strLongBig5, m_strShortGB, m_strLongGB;
  std::string m_strEnglishWebsite, m_strChineseWebsite;
  // "TickerSymbol%d": the marquee's symbols; at most kMaxTickerSymbols load.
  static constexpr int kMaxTickerSymbols = 1000;
  std::vector<std::string> m_strTickerSymbols;
  int32_t m_bTickerBidAsk = 1;     // "Bid/Ask"
  int32_t m_bTickerLastTrade = 0;  // "L.Trade"
  int32_t m_bTickerChange = 0;     // "+/-$"
  int32_t m_bTickerChangePct = 0;  // "+/-%"
  // Monitor grid colours (0x00BBGGRR), in the order of kGridColorKeys.
  static constexpr int kGridColors = 15;
  static const std::array<const char*, kGridColors> kGridColorKeys;
  std::array<uint32_t, kGridColors> m_clrGrid = {0x00A0FFFF, 0x00A0FFFF, 0x00AFAFAF, 0,          0,
                                                 0x000000FF, 0x00A0FFFF, 0,          0,          0x000000FF,
                                                 0x00A0FFFF, 0x000000FF, 0x00A0FFFF, 0x00808080, 0x00F9EAE6};
  int32_t m_nXRow = 0;                              // "X Row"
  int32_t m_bOpenRelatedChart = 1;                  // "Open Related Chart(Monitor)"
  std::array<int32_t, 3> m_bShowJLine = {0, 0, 0};  // "STO", "FSTO", "STO2 Show J ling flag"
  std::string m_strNewsFilter;                      // "News Filter"
  uint32_t m_clrSplitterBar = 0x00F0F0F0;           // "Splitter Bar Color": the desktop's face colour
  int32_t m_bSaveWorkspace = 1;                     // "Save Workspace"
  int32_t m_nDashboardFontSize = 15;                // "Dashbord Font Size"

  // Connection entries (not stored): modem, dial, network (login) script
  // and profile names.
  std::string m_strModemScript = "Standard Modem";
  std::string m_strDialScript;
  std::string m_strLoginScript;
  std::string m_strProfileName;

  // ---- section "ProxySetting" ----
  std::string m_strProxyAddress;   // "ProxyAddress"
  uint32_t m_dwProxyPort = 8080;   // "ProxyPort"
  int32_t m_bUseProxy = 0;         // "UseProxy"
  int32_t m_bProxyNeedAuth = 0;    // "ProxyNeedAuthorizaion"
  std::string m_strProxyUserName;  // "ProxyUserName"
  std::string m_strProxyPassword;  // "ProxyPassword" (kept in the secret store)

  // ==== chart sections (chart_settings.cpp, custom_chart_settings.cpp,
  // study_styles.cpp). Loads keep a member's value for a missing key unless
  // a fixed default is named; saves return false when the file could not be
  // written (see m_strSaveStatus); the failure is told as SaveGeneral's.

  // ---- section "Chart": study parameters and alert items, ratios, point ----
  // LoadChart ends by loading the drawing tools' looks; SaveChart leaves them.
  void LoadChart();
  bool SaveChart();
  std::array<std::string, kStudyParamCount> m_strStudyParams = DefaultStudyParams();  // by StudyParamId
  std::array<std::string, kStudyMinderSlotCount> m_strStudyMinders;  // "<short name> Minder", by alert slot
  // "F-1 Parameters", "Swing Trade Parameters"
  std::array<std::string, kTradeSignalSystems> m_strTradeSignalParams = {"2,2,2,23,0,0,0", ""};
  std::array<double, kRetracementRatios> m_dRetracementRatios = {0.0, 0.236, 0.382, 0.5,  0.618,
                                                                 1.0, 1.618, 2.618, 4.236};  // "RetracementPara%d"
  std::array<double, kArcRatios> m_dArcRatios = {0.382, 0.5, 0.618};                         // "ArcsPara%d"
  std::array<double, kFanRatios> m_dFanRatios = {0.382, 0.5, 0.618};                         // "FanPara%d"
  int32_t m_nPoint = 3;                                                                      // "Point"
  double m_dPointValue = 1.0;                                                                // "PointValue"

  // ---- section "Chart": the look of a new comment (fixed defaults) ----
  void LoadCommentShape();
  bool SaveCommentShape();
  int32_t m_bCommentAnchorToData = 1;  // "AnchorToData": 1 anchored to data, 0 to the window
  LogFont m_lfComment;                 // "LOGFONT.*"
  uint32_t m_clrComment = 0x00FF0000;  // "CommentColor": 0x00BBGGRR
  uint32_t m_nCommentFrameColor = 23;  // "FrameColorIndex"
  int32_t m_nCommentFrameStyle = 0;    // "FrameStyle"
  int32_t m_nCommentFrameWidth = 1;    // "FrameLineWidth"
  uint32_t m_nCommentFillColor = 27;   // "FillColorIndex"
  int32_t m_nCommentShape = 0;         // "Comment Shape"

  // ---- section "Chart": up and down marks (fixed defaults) ----
  void LoadMarks();
  bool SaveMarks();
  int32_t m_bMarkAnchor = 1;  // "MarkAnchorFlag"
  int32_t m_nMarkDownArrowLong = 12;
  int32_t m_nMarkDownArrowHeight = 7;
  int32_t m_nMarkDownArrowWidth = 4;
  int32_t m_nMarkUpArrowLong = 12;
  int32_t m_nMarkUpArrowHeight = 7;
  int32_t m_nMarkUpArrowWidth = 4;  // "MarkUpDownArrowWidth"
  uint32_t m_nMarkDownBorderColor = 23;
  uint32_t m_nMarkDownFillColor = 23;
  uint32_t m_nMarkUpBorderColor = 3;
  uint32_t m_nMarkUpFillColor = 3;

  // ---- section "Technical Line": drawing tools ----
  void LoadDrawingToolStyles();
  bool SaveDrawingToolStyles();
  int32_t m_bExtension = 0;            // "Extension"
  int32_t m_bExtensionSimple = 0;      // "Extension Simple"
  int32_t m_bHorizontalDrawValue = 0;  // "Horizontal Draw Value"
  int32_t m_bExtendTrend = 0;          // "Extend Trend"
  std::array<DrawingToolStyle, kDrawingToolCount> m_drawingTools = DefaultDrawingToolStyles();
  std::array<ShapeFill, kClosedShapeCount> m_shapeFills;  // "<shape> Fill", "<shape> Fill Color"

  // ---- section "Custom Chart": what a new chart page starts with ----
  void LoadCustomChart();
  bool SaveCustomChart();
  int32_t m_bChartAutoUpdate = 1;      // "Auto Update"
  int32_t m_bChartShowVolume = 0;      // "Show Volume"
  int32_t m_bChartShowTurnover = 0;    // "Show Turnover"
  int32_t m_nChartInterval = 16;       // "Chart Interval": bar period type
  int32_t m_nChartIntervalMinute = 2;  // "Interval Minute"
  int32_t m_nChartType = 0;            // "Chart Type": index of the chart type names
  int32_t m_nChartItemCount = 300;     // "Item Count": bars requested
  int32_t m_bChartHideScrollBar = 1;   // "Hide ScrollBar"
  int32_t m_bChartDoubleSpacing = 0;   // "Double Spacing"
  int32_t m_nChartCombineMode = 1;     // "Fully interval chart Combine mode"
  int32_t m_bChartMultiMonitor = 0;    // "Multiple Monitor Expand"
  int32_t m_bChartFilterRecord = 0;    // "Filter Record"
  // By ChartScheme; palette indexes.
  std::array<uint32_t, kChartSchemeCount> m_nChartBackColor = {0, 27};                      // "Back Color&White|Black"
  std::array<int32_t, kChartSchemeCount> m_nChartGridColor = {23, 19};                      // "Grid Color&..."
  std::array<int32_t, kChartSchemeCount> m_nChartGridWidth = {1, 1};                        // "Grid Width&..."
  std::array<int32_t, kChartSchemeCount> m_nChartGridStyle = {2, 2};                        // "Grid Style&..."
  uint32_t m_nChartBidColor = 3;                                                            // "Bid Color"
  uint32_t m_nChartAskColor = 23;                                                           // "Ask Color"
  uint32_t m_nIndicatorFontColor = 23;                                                      // "Indicator Font Color"
  uint32_t m_nIndicatorBackColor = 5;                                                       // "Indicator Back Color"
  int32_t m_bShowIndicatorFollow = 0;                                                       // "Show Indicator Follow"
  std::array<ChartSymbolStyle, kChartSymbols> m_chartSymbols = DefaultChartSymbolStyles();  // "Symbol %d - ..."
  int32_t m_bUpFilled = 0;                                                                  // "Up Filled"
  int32_t m_bDownFilled = 1;                                                                // "Down Filled"
  int32_t m_bUpVolumeFilled = 0;                                                            // "Up Volume Filled"
  int32_t m_bDownVolumeFilled = 1;                                                          // "Down Volume Filled"
  int32_t m_nXMargin = 5;                                                                   // "X Margin"
  int32_t m_bDrawNewPriceLine = 0;      // "ChartDrawNewPriceHorizontalLine"
  int32_t m_bDrawMaxMinPriceLabel = 0;  // "ChartDrawMaxMinPriceLabel"
  int32_t m_bDrawNewPriceLabel = 0;     // "ChartDrawNewPriceLabel"
  // The volume-family histogram bars, by ChartScheme. Not stored under keys
  // of their own: loading the section gives both schemes the fill switches
  // of "Up Volume Filled" and "Down Volume Filled".
  std::array<ChartHistogramStyle, kChartSchemeCount> m_chartHistogram = DefaultChartHistogramStyles();

  // ---- section "FullpageSetting" ----
  void LoadFullpage();
  bool SaveFullpage();
  double m_dFullpageTime = 60.0;                                                           // "time": refresh time
  std::array<uint32_t, kFullpageColors> m_clrDefaultSymbol = {0x00F8FC00, 0, 0};           // "Default Symbol Color%d"
  std::array<uint32_t, kFullpageColors> m_clrDefaultItem = {0x00787878, 0, 0x00404000};    // "Default Item Color%d"
  std::array<uint32_t, kFullpageColors> m_clrDefaultStatic = {0x00C0C0C0, 0, 0x00FF0000};  // "Default Static Color%d"

  // ---- section "Study": default line styles ----
  // CleanStudyKey runs before any section is loaded: a section whose first
  // SMA colour is missing or 50 and above is discarded as a whole.
  void CleanStudyKey();
  void LoadStudyStyles();
  bool SaveStudyStyles();
  std::array<StudyStyleSet, kStudyStyleCount> m_studyStyles = DefaultStudyStyles();  // by StudyStyleId
  std::array<uint32_t, kMACBarFlagLines> m_dwMACBarFlags = {0, 0, 8};                // "MAC Flags%u"
  // ==== end of the chart sections

  // ---- run-time values (never stored) ----
  int32_t m_bAutoReconnect = 0;  // set by the connection controller when "Auto Connect" is on
  std::string m_strConnectionStatus;
  // Login texts.
  std::string m_strLoginHost;
  std::string m_strLoginHostExtra;  // the 4-character text after the host
  std::string m_strLoginPort;
  std::string m_strCapabilities;  // second character '1': export-data commands allowed
  std::string m_strLoginText16;   // the 16-character text
  std::string m_strHandler;
  std::string m_strVersion;
  std::string m_strLoading;
  std::string m_strLoginNumber1;  // the unnamed number after loading
  std::string m_strRpmc;
  std::string m_strRpmi;
  std::string m_strRpmo;
  std::string m_strLoginNumber2;  // the unnamed number after the item list total
  std::string m_strMarketDelay;   // delay minutes of markets
  std::string m_strStatusType;    // shown at "Type:"
  std::string m_strDiagnostic;    // bottom line of the status window
  // Statistics texts.
  std::string m_strItemListUsed, m_strItemListRecycle, m_strItemListTotal, m_strItemListWatchers;
  std::string m_strPseudoListUsed, m_strPseudoListRecycle, m_strPseudoListTotal, m_strPseudoListWatchers;
  std::string m_strSymbolStoreSize, m_strSymbolOutstanding;
  std::string m_strHistoryStoreSize, m_strHistoryOutstanding;

  // Text of the last save's problem (empty after a clean save), for the
  // settings pages to show.
  std::string m_strSaveStatus;
  // Set by the loads when passwords are kept without a keyring (empty
  // otherwise), for the shell to show.
  std::string m_strSecretStatus;

  // True when the capabilities text enables the export-data commands.
  bool HasExportRight() const { return m_strCapabilities.size() >= 2 && m_strCapabilities[1] == '1'; }

 private:
  CRegistryStore& Store() const;
  // The end of every save: tells a failure (ok false) once; returns ok.
  bool Told(bool ok);
  CRegistryStore* m_pStore = nullptr;
  ISettingsSaveReport* m_pSaveReport = nullptr;
  std::string m_strToldFailure;  // the failure told last ("" after a clean save)
  struct Observer {
    int id;
    std::string section, key;
    SettingObserver fn;
  };
  std::vector<Observer> m_observers;
  int m_nNextObserverId = 1;
};

// The one settings object.
CAppSettings& AppSettings();

// The cache setting: non-zero sends history replies to the history data cache.
int IsCacheEnabled();

// Splits "a==b==c" into the slots of a list (blanks trimmed); slots not
// reached keep their contents; pieces beyond the last slot are ignored.
void SplitSettingList(const std::string& text, std::array<std::string, CAppSettings::kListSlots>& slots);
