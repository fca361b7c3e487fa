// The signal file the server offers or sends reaches the page's
// stock-selection dialog only under the dialog's own name, trimmed, as a
// bare name of the program folder; a file not here whole is waited for.
#include <gtest/gtest.h>

#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage_dlgs/signal_file.h"
#include "pages/fullpage_dlgs/ui/stock_selection_dlg.h"
#include "shell/controls/ui/striped_lists.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

TEST(FullPageSignals, OfferedAndDownloadedFilesReachTheDialogByItsNameOnly) {
  testsupport::TempHome home("cvfpsignals");
  std::string bytes = "D:2025-03-14\r\nB:5 HSBC HOLDINGS\r\nB:939 CCB\r\nS:700 TENCENT\r\n";
  ScrambleSignalText(bytes, kSignalScrambleDefault);
  testsupport::Put(home.Path() / "hkse_signal.dat", bytes);
  const auto whole = static_cast<uint32_t>(bytes.size());

  struct Case {
    const char* what;
    bool offered;  // OnPageData with `length`, else OnPageText
    const char* name;
    uint32_t length;
    bool loaded;
    bool waits;
  };
  const Case cases[] = {
      {"offered whole, blanks and case aside", true, "  HKSE_Signal.dat ", whole, true, false},
      {"offered longer than the file here", true, "hkse_signal.dat", whole + 1, false, true},
      {"another file offered", true, "klse_signal.dat", 1, false, false},
      {"offered through a folder", true, "../hkse_signal.dat", 1, false, false},
      {"downloaded", false, " hkse_signal.dat", 0, true, false},
      {"another file downloaded", false, "news.dat", 0, false, false},
      {"downloaded through a folder", false, "sub/hkse_signal.dat", 0, false, false},
  };
  for (const Case& c : cases) {
    CCorvantiViewFullpage view;
    CStockSelectionDlg* dlg = view.SessionDialogs().GetStockSelectionDlg();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(view.SessionDialogs().GetStockSelectionDlg(), dlg) << "one dialog per page";
    dlg->m_strSignalFile = "hkse_signal.dat";
    if (c.offered)
      view.OnPageData(c.name, c.length);
    else
      view.OnPageText(c.name);
    EXPECT_EQ(dlg->IsEnabled(), c.loaded) << c.what;
    EXPECT_EQ(dlg->UpList() != nullptr && dlg->UpList()->topLevelItemCount() == 2, c.loaded) << c.what;
    EXPECT_EQ(dlg->IsDownloadTimerActive(), c.waits) << c.what;
  }

  // A page whose dialog has no signal file yet takes none.
  CCorvantiViewFullpage bare;
  bare.OnPageText("hkse_signal.dat");
  EXPECT_FALSE(bare.SessionDialogs().GetStockSelectionDlg()->IsEnabled());
}

}  // namespace CV_TEST_NS
