// The rules behind the main frame's connection, export, sound and update
// commands, without windows.
#include <gtest/gtest.h>

#include <string>

#include "settings/app_settings.h"
#include "shell/frame_commands.h"
#include "shell/links/export_data.h"

namespace CV_TEST_NS {

using namespace framecmd;

// Connect needs both flags clear, while an open port alone enables disconnect. During an attempt
// without a port both commands are therefore disabled.
TEST(CmdsUpdateHandlers, ConnectionCommandsFollowTheAttemptAndThePort) {
  const struct {
    bool controller, portOpen;
    bool connect, disconnect;
  } cases[] = {
      {false, false, true, false},  // offline
      {true, false, false, false},  // connecting
      {false, true, false, true},   // connected
      {true, true, false, true},
  };
  for (const auto& c : cases) {
    // A new state for each row, so that only the two flags set here differ from the defaults.
    CFrameUiState state;
    state.hasController = c.controller;
    state.portOpen = c.portOpen;
    EXPECT_EQ(QueryCommandState(kConnect, state).enabled, c.connect) << c.controller << c.portOpen;
    EXPECT_EQ(QueryCommandState(kDisconnect, state).enabled, c.disconnect) << c.controller << c.portOpen;
  }
}

TEST(CmdsUpdateHandlers, ChecksFollowTheFramesState) {
  CFrameUiState state;
  state.favouritesBarVisible = true;
  state.barsLocked = true;
  state.dualMonitor = true;
  // Set by band number, not by menu position: command 33163 looks up this element.
  state.bandVisible[8] = true;  // the Tab bar
  // The int{} conversions give the braced list one element type; mixed types would not deduce.
  for (int command : {int{kMyFavorites}, int{kLockToolbar}, int{kDualMonitor}, 33163}) {
    const CCommandState s = QueryCommandState(command, state);
    EXPECT_TRUE(s.handled && s.checkable && s.checked) << command;
  }
  // These are still off in the default state, so they must be reported as checkable but unchecked.
  // 33160 and 33168 stand for bands 0 and 3.
  for (int command : {int{kStatusPage}, int{kTickerBar}, int{kFullScreen}, int{kHideChartScrollBar}, 33160, 33168}) {
    const CCommandState s = QueryCommandState(command, state);
    EXPECT_TRUE(s.handled && s.checkable) << command;
    EXPECT_FALSE(s.checked) << command;
  }
  // The Tab bar's command is the fourth in the menu but band 8.
  state.bandVisible[8] = false;
  // Swapping the two bands catches a lookup that uses the menu offset directly: 33163 - 33160 is
  // 3, which would then wrongly appear checked.
  state.bandVisible[3] = true;  // Plot Tools
  EXPECT_FALSE(QueryCommandState(33163, state).checked);
  EXPECT_TRUE(QueryCommandState(33168, state).checked);
}

TEST(CmdsUpdateHandlers, EnablesFollowRightsManagerAndFloatingWindows) {
  CFrameUiState state;
  EXPECT_FALSE(QueryCommandState(kExportSetting, state).enabled);
  EXPECT_FALSE(QueryCommandState(kGateway, state).enabled);
  EXPECT_FALSE(QueryCommandState(35310, state).enabled);  // no lookup at all
  // Enabled in the default state, so a disabled result above comes from a missing right or object
  // and not from a blanket default.
  EXPECT_TRUE(QueryCommandState(kTickerSymbols, state).enabled);
  state.exportRight = true;
  state.accessPortManager = true;
  // The lookup receives the command id itself, which doubles as the floating window's id.
  state.floatWndExists = [](int command) { return command == 35310; };
  EXPECT_TRUE(QueryCommandState(kExportSetting, state).enabled);
  EXPECT_TRUE(QueryCommandState(kGateway, state).enabled);
  EXPECT_TRUE(QueryCommandState(35310, state).enabled);
  EXPECT_FALSE(QueryCommandState(35311, state).enabled);
  // The page commands are not the frame's to decide.
  EXPECT_FALSE(QueryCommandState(10806, state).handled);
  // An unhandled command is left for another handler to decide; "disabled" would be a decision of
  // its own.
  EXPECT_FALSE(QueryCommandState(kQuickConnect, state).handled);
}

TEST(CmdsUpdateHandlers, ExportItemsNeedTheLoginAndTheRight) {
  EXPECT_TRUE(ShowsExportItems(true, true));
  EXPECT_FALSE(ShowsExportItems(false, true));
  EXPECT_FALSE(ShowsExportItems(true, false));
}

TEST(CmdsConnectButton, ClosesAnOpenPortConnectsOtherwiseAndLeavesAnAttemptAlone) {
  EXPECT_EQ(QuickConnectAction(false, true), QuickConnect::kDisconnect);
  EXPECT_EQ(QuickConnectAction(false, false), QuickConnect::kConnect);
  EXPECT_EQ(QuickConnectAction(true, false), QuickConnect::kNothing);
  // The first flag, an attempt in progress, wins over the port: even with the port open the button
  // does nothing.
  EXPECT_EQ(QuickConnectAction(true, true), QuickConnect::kNothing);
}

TEST(CmdsExportSetting, ChangingTheMethodClosesTheOldLinkAndOpensTheFeed) {
  const struct {
    uint32_t from, to;
    bool exportOpen, sheetOpen;
    bool closeExport, closeSheet, open;
  } cases[] = {
      {1, 1, true, false, false, false, false},                                            // unchanged: nothing at all
      {1, 2, true, false, true, false, true},   {1, 2, false, false, false, false, true},  // nothing open to close
      {0, 4, true, true, true, false, false},  // to a spreadsheet link: no feed
      {4, 0, true, true, false, true, true},    {3, 4, false, true, false, true, false},
  };
  for (const auto& c : cases) {
    const CExportSwitch s = ExportMethodSwitch(c.from, c.to, c.exportOpen, c.sheetOpen);
    EXPECT_EQ(s.closeExport, c.closeExport) << c.from << "->" << c.to;
    EXPECT_EQ(s.closeSpreadsheet, c.closeSheet) << c.from << "->" << c.to;
    EXPECT_EQ(s.openExport, c.open) << c.from << "->" << c.to;
  }
}

TEST(CmdsExportSetting, PortMustBeWholeAndSpeedTakesItsLeadingNumber) {
  // The position in this list is the method number: "Com Port" is 0 and the two DDE entries are 3
  // and 4. Reordering the items would change what a stored method means.
  EXPECT_EQ(CExportData::ListItems(CExportData::kMethodItems),
            (std::vector<std::string>{"Com Port", "Winsock(TCP/IP)", "File", "DDE to Excel(Append)", "DDE to Excel"}));
  // An item counts only when a comma closes it, so text after the last comma is dropped and a list
  // has to end with a comma.
  EXPECT_EQ(CExportData::ListItems("a,b,tail"), (std::vector<std::string>{"a", "b"}));
  CExportData data;
  for (const char* port : {"65536", "12x", "", "-1", "4.5"}) {
    data.port = port;
    EXPECT_FALSE(data.Check().empty()) << port;
  }
  // Blanks around the number are accepted and 0 is a valid port. This value stays in place for the
  // speed checks below, so their results depend on the speed alone.
  data.port = " 0 ";
  EXPECT_TRUE(data.Check().empty());
  // Speeds are 16-bit: 115200 is refused rather than stored cut.
  data.speed = "115200";
  // Cut to 16 bits, 115200 would become 115200 - 65536 = 49664, a wrong speed that looks
  // plausible.
  EXPECT_FALSE(data.Check().empty());

  struct Case {
    const char* speed;
    // Speed is read more loosely than the port: trailing text is ignored and text without a
    // leading number passes the check but stores 0.
    uint16_t stored;
  } cases[] = {{"57600", 57600}, {"9600 baud", 9600}, {"fast", 0}, {"", 0}, {"65535", 65535}};
  for (const Case& c : cases) {
    CAppSettings settings;
    data.speed = c.speed;
    ASSERT_TRUE(data.Check().empty()) << c.speed;
    // Check comes before Store, so that only values known to fit reach the 16-bit field.
    data.Store(settings);
    EXPECT_EQ(settings.m_nExportSpeed, c.stored) << c.speed;
  }
}

TEST(CmdsExportSetting, StoreWritesAllSixFields) {
  CAppSettings settings;
  // Set before FromSettings, and not touched in the data afterwards, to show that the host
  // survives the round trip.
  settings.m_strExportHost = "old.host";
  CExportData data = CExportData::FromSettings(settings);
  // The defaults of a fresh settings object, turned into text for the dialog's fields.
  EXPECT_EQ(data.port, "4200");
  EXPECT_EQ(data.speed, "38400");
  data.method = 2;
  data.format = 1;
  data.com = "3";
  data.port = "50000";
  data.Store(settings);
  EXPECT_EQ(settings.m_nExportMethod, 2u);
  EXPECT_EQ(settings.m_nExportFormat, 1);
  EXPECT_EQ(settings.m_strExportHost, "old.host");
  EXPECT_EQ(settings.m_nExportCom, 3);
  // A port above 32767 survives the 16-bit field.
  EXPECT_EQ(CExportData::FromSettings(settings).port, "50000");
}

// The first flag marks a conditional sound and the second is the alarm setting. An unconditional
// sound plays whichever way the setting stands.
TEST(CmdsSounds, AlarmSettingDecidesOnlyTheConditionalSound) {
  EXPECT_TRUE(ShouldPlayAlert(false, false));
  EXPECT_TRUE(ShouldPlayAlert(false, true));
  EXPECT_TRUE(ShouldPlayAlert(true, true));
  EXPECT_FALSE(ShouldPlayAlert(true, false));
}

TEST(CmdsSounds, BeepTakesTheSettingsOrTheDefaults) {
  const struct {
    int32_t frequency, interval;
    int hz, ms;
  } cases[] = {
      {1300, 50, 1300, 50}, {440, 200, 440, 200}, {0, 0, 1300, 50}, {-5, -5, 1300, 50}, {20, 99999, 1300, 50},
  };
  for (const auto& c : cases) {
    const CBeep beep = BeepFromSettings(c.frequency, c.interval);
    EXPECT_EQ(beep.frequency, c.hz) << c.frequency;
    EXPECT_EQ(beep.milliseconds, c.ms) << c.interval;
  }
}

TEST(CmdsSounds, ToneIsAMonoPcmWaveOfTheAskedLength) {
  // 1000 Hz, 2 ms at 8000 samples a second: 16 samples, 32 data bytes.
  const std::string wav = MakeToneWave(1000, 2, 8000);
  // Compared byte for byte, so the size fields must match the 32 data bytes. Numbers in a RIFF
  // file are stored low byte first.
  const unsigned char header[44] = {
      'R',  'I',  'F',  'F',  0x44, 0x00, 0x00, 0x00, 'W',  'A',  'V',  'E',  'f',  'm',  't',
      ' ',  0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x40, 0x1f, 0x00, 0x00, 0x80, 0x3e,
      0x00, 0x00, 0x02, 0x00, 0x10, 0x00, 'd',  'a',  't',  'a',  0x20, 0x00, 0x00, 0x00,
  };
  ASSERT_EQ(wav.size(), 44u + 32u);
  EXPECT_EQ(wav.substr(0, 44), std::string(reinterpret_cast<const char*>(header), 44));
  // Four samples high, four low (a period of eight samples).
  EXPECT_EQ(static_cast<unsigned char>(wav[44]), 0x00);
  // Together with the byte before it this is 0x2000, or 8192, low byte first.
  EXPECT_EQ(static_cast<unsigned char>(wav[45]), 0x20);
  EXPECT_EQ(static_cast<unsigned char>(wav[44 + 8]), 0x00);
  // 0xe000 is -8192 as a signed 16-bit sample. Offset 8 is the fifth sample, where the low half of
  // the period starts.
  EXPECT_EQ(static_cast<unsigned char>(wav[44 + 9]), 0xe0);
  // The second period must repeat the first; a period of eight samples takes 16 bytes.
  EXPECT_EQ(wav.substr(44, 8), wav.substr(44 + 16, 8));
  // A silly length is bounded.
  EXPECT_EQ(MakeToneWave(1000, 1 << 30, 8000).size(), 44u + 8000u * 10u * 2u);
}

TEST(CmdsPlaces, WorkspaceListStepsBackFromTheScreensEdges) {
  const struct {
    int x, y;
    int wantX, wantY;
  } cases[] = {
      {100, 100, 100, 100},  // room on both sides
      {850, 100, 850, 100},  // x + 150 == width still fits
      {851, 100, 706, 100},  // past the right edge
      {100, 573, 100, 573},  // y + 195 == height still fits
      {100, 574, 100, 384},  // past the bottom
      {990, 760, 845, 570},  // both
  };
  for (const auto& c : cases) {
    const CPopupPoint at = WorkspaceListPoint(c.x, c.y, 1000, 768);
    EXPECT_EQ(at.x, c.wantX) << c.x << "," << c.y;
    EXPECT_EQ(at.y, c.wantY) << c.x << "," << c.y;
  }
}

TEST(CmdsTitle, TitleIsTheShortTextOfTheLanguage) {
  EXPECT_EQ(TitleText(1, "E", "B", "G"), "E");
  EXPECT_EQ(TitleText(2, "E", "B", "G"), "B");
  EXPECT_EQ(TitleText(3, "E", "B", "G"), "G");
  // A language number outside the known ones falls back to the first text.
  EXPECT_EQ(TitleText(9, "E", "B", "G"), "E");
}

TEST(CmdsLoadingCharts, PositionIsOneBasedAndRemoveTakesEveryOccurrence) {
  CLoadingCharts charts;
  int a = 0, b = 0;
  EXPECT_EQ(charts.Position(&a), 0);
  charts.Add(&a);
  charts.Add(&b);
  EXPECT_EQ(charts.Position(&a), 1);
  EXPECT_EQ(charts.Position(&b), 2);
  // Adding a chart that is already listed makes a second entry; there is no check for duplicates.
  charts.Add(&a);
  EXPECT_EQ(charts.Position(&a), 3);  // the last one counts
  // Takes out both entries of a in one call, so b moves up from position 2 to 1 and positions read
  // earlier no longer hold.
  EXPECT_TRUE(charts.Remove(&a));
  EXPECT_EQ(charts.Position(&a), 0);
  EXPECT_EQ(charts.Position(&b), 1);
  // The return value tells whether something was removed, so a repeated call is harmless and
  // reports false.
  EXPECT_FALSE(charts.Remove(&a));
  EXPECT_EQ(charts.Count(), 1u);
}

}  // namespace CV_TEST_NS
