/*
 * Feeds records, value updates and history steps into full-page views by direct calls, with no
 * server, and checks the resulting texts, page names, messages and colours. Each test makes a
 * LiveScope first, hands its host and view host to a view, and loads a page built in memory. It
 * then calls the view's receiving methods, which name an object by its index on the page, so the
 * order in which a page's objects are added matters to the checks. The scope is declared before
 * the views that are given its address, and is therefore destroyed after them.
 */
#include <gtest/gtest.h>

#include <QtGui/QImage>

#include <fstream>
#include <functional>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_live.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "store/symbols/symbol_record.h"
#include "support/fullpage_sample.h"
#include "support/recording_frame_services.h"
#include "support/temp_home.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// The program's live side and a connected session, for one test: its
// pages are made with `host` and ask `viewHost`.
class LiveScope {
 public:
  LiveScope() {
    // The fake host asks this function whether there is a session; a constant true lets the views
    // act as connected without one.
    viewHost.isConnected = [] { return true; };
  }

  CFullPageLiveHost host;
  testsupport::ViewHostFake viewHost;
};

std::string LivePageBytes(const std::function<void(CGadgetObjList&)>& fill) {
  return testsupport::ObjectPageFile("Live", fill);
}

// The entry must go in first and the item second: EntryOf reads object 0, and the history test
// reads object 1 and the back of the list. The item follows the entry because its m_controlSymbol
// equals the entry's m_name.
void FuturesEntryPage(CGadgetObjList& list, bool withMaster) {
  auto entry = std::make_unique<CGadgetSymbolObj>(CGadgetRect{8, 8, 150, 28});
  entry->m_name = "Entry";
  entry->m_actionMask = "*";
  entry->m_actionSymbol = "HSIZ5";
  entry->SetText("HSIZ5");
  entry->m_autoFutureSymbol = 1;
  // Bounds the monthly roll: with 3, the third "not found" answer ends it instead of moving on
  // another month.
  entry->m_repeat = 3;
  // No object on this page is named "Boss"; setting the field is enough to make the entry a slave,
  // which rolls in the same way but reports nothing.
  if (withMaster) entry->m_masterSymbol = "Boss";
  list.push_back(std::move(entry));
  auto item = std::make_unique<CGadgetItemObj>(CGadgetRect{8, 40, 150, 60});
  item->m_name = "Last";
  item->m_itemCode = "L133";
  item->m_controlSymbol = "Entry";
  list.push_back(std::move(item));
}

// Object 0 must be a symbol entry, as FuturesEntryPage makes it; the result of the cast is
// dereferenced without a check.
CGadgetSymbolObj& EntryOf(CCorvantiViewFullpage& view) { return *dynamic_cast<CGadgetSymbolObj*>(view.GetObjectAt(0)); }

// Fills a code up to ten characters, so "00700" gets five blanks. The size is compared first
// because 10 - size is unsigned and would wrap for a longer code, which is returned unchanged.
std::string Padded(const std::string& code) { return code + std::string(code.size() < 10 ? 10 - code.size() : 0, ' '); }

// The futures code k months after `code` (month letter and year digit at
// its end).
std::string MonthsLater(std::string code, int k) {
  // The twelve month letters in calendar order, so a letter's index is its month counted from 0.
  // The code's last but one character must be one of them.
  const std::string letters = "FGHJKMNQUVXZ";
  int month = static_cast<int>(letters.find(code[code.size() - 2]));
  int year = code.back() - '0';
  month += k;
  // The carry into the year is taken before the month is reduced. For HSIX5 and k = 2 the month is
  // 10 + 2 = 12, which gives year 5 + 1 = 6 and letter 12 % 12 = 0, so HSIF6. The year is a single
  // digit, so 9 is followed by 0.
  year = (year + month / 12) % 10;
  code[code.size() - 2] = letters[static_cast<size_t>(month % 12)];
  code.back() = static_cast<char>('0' + year);
  return code;
}

// Plays a series of record answers to a futures entry and checks both the code it ends on and the
// message sent. A fresh view and recorder are made for each case, so no roll or message carries
// over to the next.
TEST(FullPageLiveRecords, NotFoundNotAllowedAndLateRecordsAsATable) {
  LiveScope live;
  struct Answer {
    int roll;    // the entry's code this many months on; -1 another code
    int status;  // 1 not allowed, 2 not found, other: not available
  };
  struct Case {
    const char* name;
    bool master;
    std::vector<Answer> answers;
    int rollAfter;
    const char* message;  // "%s" is the code of rollAfter; null: none
  };
  // Status 2 moves a futures entry on by a month, while 1 and 7 report at once and leave the code
  // alone. In "futures roll" the first two answers move the code by one and then two months; the
  // third reaches the limit, so the code stays two months on and is named in the message.
  const Case cases[] = {
      {"not allowed", false, {{0, 1}}, 0, "Item %s is not available to you."},
      {"other status", false, {{0, 7}}, 0, "Item %s is not available."},
      // The futures code rolls on a month per answer until the repeat field
      // (3) is reached; then one message names the last code.
      {"futures roll", false, {{0, 2}, {1, 2}, {2, 2}}, 2, "Item %s is not available."},
      {"futures roll of a slave", true, {{0, 2}, {1, 2}, {2, 2}}, 2, nullptr},
      // An answer for a code the entry no longer holds changes nothing.
      {"late answer", false, {{-1, 1}, {1, 2}}, 0, nullptr},
  };
  for (const Case& c : cases) {
    testsupport::RecordingFrameServices status;
    CCorvantiViewFullpage view(nullptr, &live.host);
    view.SetViewHost(live.viewHost);
    ASSERT_TRUE(view.LoadObjectPageBytes(LivePageBytes([&](CGadgetObjList& l) { FuturesEntryPage(l, c.master); }),
                                         "live.fpg", ""));
    // The page completes the code with the current month when it loads.
    const std::string first = EntryOf(view).m_actionSymbol;
    // MonthsLater changes the last two characters, so the completed code must still be three
    // letters, a month and a year digit.
    ASSERT_EQ(first.size(), 5u) << first;
    // Drops texts reported while loading. The marquee list is not cleared, so its size check below
    // also requires that loading sent nothing there.
    status.texts.clear();
    for (const Answer& a : c.answers) {
      // The answer is addressed by code, not only by object index: "00700" is not what the entry
      // holds, so it counts as late. The negative marker is tested first and never reaches
      // MonthsLater.
      CSymbolRecord record(Padded(a.roll < 0 ? "00700" : MonthsLater(first, a.roll)), 0, a.status);
      view.OnItemRecord(0, 0, &record);
    }
    const std::string last = MonthsLater(first, c.rollAfter);
    EXPECT_EQ(EntryOf(view).m_actionSymbol, last) << c.name;
    std::vector<std::string> messages;
    if (c.message != nullptr) {
      std::string text = c.message;
      text.replace(text.find("%s"), 2, last);
      messages.push_back(text);
    }
    EXPECT_EQ(status.texts, messages) << c.name;
    // A message goes to the status text and to the marquee, where it is marked 'E'. The sizes must
    // agree before the loop indexes one list by the other's length.
    ASSERT_EQ(status.marquee.size(), messages.size()) << c.name;
    for (size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(status.marquee[i].first, 'E') << c.name;
      EXPECT_EQ(status.marquee[i].second, messages[i]) << c.name;
    }
  }
}

// A symbol record with aliases, as a symbol reply makes it.
std::unique_ptr<CSymbolRecord> AliasRecord(const std::string& code, const std::string& aliases) {
  // The caller owns the record and keeps it alive during OnItemRecord, which is handed only a raw
  // pointer.
  return std::make_unique<CSymbolRecord>(Padded(code), code, "", "NAME", "NAME", "3", 1, "HKSE", 'S', ' ', aliases,
                                         500);
}

// Checks which page is shown after a symbol record arrives with an alias that names a page file.
TEST(FullPageLiveRecords, AliasesChangeThePageAndWarrantPagesUseTheirOwnCopies) {
  LiveScope live;
  testsupport::TempHome home("cvfplive");
  // These are the pages an alias can lead to. "quote.fpg" is not among them: it is only the name
  // given to bytes loaded from memory.
  for (const char* name : {"other.fpg", "hkexs_3.fpg", "hkexs.fpg"})
    std::ofstream(home.Path() / name, std::ios::binary) << testsupport::SamplePageFile(4, name);
  auto autoPage = [](CGadgetObjList& list) {
    auto entry = std::make_unique<CGadgetSymbolObj>(CGadgetRect{8, 8, 150, 28});
    entry->m_name = "Entry";
    // Must equal the code in the record sent below, or the answer would count as one for another
    // symbol.
    entry->m_actionSymbol = "00005";
    entry->SetText("5");
    // The alias cases depend on this flag, which ties the entry's symbol to a page.
    entry->m_autoPage = 1;
    list.push_back(std::move(entry));
  };
  struct Case {
    const char* name;
    bool warrant;
    const char* pageName;
    const char* alias;
    const char* pageAfter;
  };
  // For a warrant page the alias "hkexs.fpg" is turned into "hkexs_3.fpg" before it is opened or
  // compared with the current page. That is why the fourth case, which already shows hkexs_3.fpg,
  // stays where it is although the alias is spelled differently.
  const Case cases[] = {
      {"alias opens its page", false, "quote.fpg", "OTHER.FPG", "OTHER.FPG"},
      {"the same page in another case opens nothing", false, "other.fpg", "Other.Fpg", "other.fpg"},
      {"a warrant page opens its own copy", true, "quote.fpg", "hkexs.fpg", "hkexs_3.fpg"},
      {"a warrant page showing its copy stays", true, "hkexs_3.fpg", "hkexs.fpg", "hkexs_3.fpg"},
      {"a name with a folder is refused", false, "quote.fpg", "../other.fpg", "quote.fpg"},
  };
  for (const Case& c : cases) {
    testsupport::RecordingFrameServices status;
    CCorvantiViewFullpage view(nullptr, &live.host);
    view.SetViewHost(live.viewHost);
    ASSERT_TRUE(view.LoadObjectPageBytes(LivePageBytes(autoPage), c.pageName, ""));
    CCorvantiViewFullpage monitorStandIn(nullptr, &live.host);
    monitorStandIn.SetViewHost(live.viewHost);
    // Being linked to a second view is the only thing that sets the warrant cases apart; the page
    // contents are the same in the others.
    if (c.warrant) view.SetLinkedViews({&view, &monitorStandIn, nullptr});
    const auto record = AliasRecord("00005", c.alias);
    view.OnItemRecord(0, 0, record.get());
    // Case is ignored, so the check holds whether the view keeps the alias's spelling or the
    // file's.
    EXPECT_TRUE(GadgetEqualNoCase(view.GetPageFileName(), c.pageAfter))
        << c.name << ": " << view.GetPageFileName() << " " << ::testing::PrintToString(status.texts);
  }
}

// Covers two things a value update sets off: the total of the items that share a label, and the
// holding back of updates that come too quickly.
TEST(FullPageLiveValues, ObjectValuesShowLabelSumsAndThrottle) {
  LiveScope live;
  CCorvantiViewFullpage view(nullptr, &live.host);
  view.SetViewHost(live.viewHost);
  ASSERT_TRUE(view.LoadObjectPageBytes(
      LivePageBytes([](CGadgetObjList& list) {
        for (int i = 0; i < 3; ++i) {
          auto item = std::make_unique<CGadgetItemObj>(CGadgetRect{8, 8 + 24 * i, 150, 28 + 24 * i});
          item->m_name = "Vol" + std::to_string(i);
          // The label ties the three items to the total, whose name is "VOLS"; the two match
          // although their case differs.
          item->m_label = "vols";
          item->m_itemCode = "L141";
          list.push_back(std::move(item));
        }
        auto total = std::make_unique<CGadgetItemObj>(CGadgetRect{8, 90, 150, 110});
        total->m_name = "VOLS";
        list.push_back(std::move(total));
      }),
      "sums.fpg", ""));
  // The first argument is the object's index and 141 is the number in its item code "L141". Two
  // values of 2,000,000,000 add up to more than a signed 32-bit integer can hold (2,147,483,647),
  // and "n/a" adds nothing while still being shown in its own item.
  view.OnItemUpdate(0, 0, "00005     ", 141, 0, "2,000,000,000");
  view.OnItemUpdate(1, 0, "00005     ", 141, 0, "2,000,000,000");
  view.OnItemUpdate(2, 0, "00005     ", 141, 0, "n/a");
  EXPECT_EQ(view.GetObjectAt(3)->GetText(), "4000000000") << "summed in 64 bits, commas dropped";
  EXPECT_EQ(view.GetObjectAt(2)->GetText(), "n/a");

  // Two updates of one item in quick succession: the second waits for the
  // timer.
  view.OnItemUpdate(0, 0, "00005     ", 141, 2, "1");
  view.OnItemUpdate(0, 0, "00005     ", 141, 2, "2");
  EXPECT_EQ(view.GetObjectAt(0)->GetText(), "1");
  EXPECT_EQ(view.Live().UpdateQueue().DeferredCount(), 1u);
  // A record resets the queue: the kept-back value is dropped.
  view.ResetDeferredQueue();
  // With the queue emptied, the flush has nothing to deliver. The count alone would also be 0
  // after a delivery; the text still being "1" shows that "2" was dropped.
  view.FlushDeferredUpdates();
  EXPECT_EQ(view.Live().UpdateQueue().DeferredCount(), 0u);
  EXPECT_EQ(view.GetObjectAt(0)->GetText(), "1");
}

TEST(FullPageLiveValues, PageUpAndDownStepAnItemThroughItsHistoryList) {
  LiveScope live;
  CCorvantiViewFullpage view(nullptr, &live.host);
  view.SetViewHost(live.viewHost);
  ASSERT_TRUE(view.LoadObjectPageBytes(LivePageBytes([](CGadgetObjList& list) {
                                         FuturesEntryPage(list, false);
                                         // The back of the list is the item that FuturesEntryPage
                                         // adds last.
                                         auto* item = dynamic_cast<CGadgetItemObj*>(list.back().get());
                                         item->m_requestHistory = 1;
                                         item->m_historyCount = 3;
                                       }),
                                       "history.fpg", ""));
  auto* item = dynamic_cast<CGadgetItemObj*>(view.GetObjectAt(1));
  ASSERT_NE(item, nullptr);
  item->m_historyOffset = 0;  // as a history reply leaves it
  // The values must be stored under the key the item looks up, or the steps would find no list.
  view.Live().ValueHistory().Fill(CValueHistory::KeyOf("JC01D0101", 1), {1.0, 2.0, 3.0}, 3);
  // Offset 0 stands for the last value, 3.0. Going up moves towards the front of the list, to 2.0
  // and 1.0, and a third press stays at 1.0; going down returns through 2.0 to 3.0. The texts are
  // right-aligned in ten characters.
  const std::vector<std::pair<bool, const char*>> presses = {
      {true, "       2.0"}, {true, "       1.0"}, {true, "       1.0"}, {false, "       2.0"}, {false, "       3.0"}};
  for (const auto& [up, shown] : presses) {
    view.PageHistoryLists(up);
    EXPECT_EQ(item->GetText(), shown) << (up ? "up" : "down");
  }
}

// A window-gadget page of item gadgets: computed totals, colour
// indicators and the drawing of the four ways an item shows its value.
class ItemGadgetPage {
 public:
  // Builds the page and keeps it only as serialized bytes, so the test reads it back the way a
  // stored page is read. The indices used later follow from the order here: 0 to 2 are the summed
  // values, 3 is their total, 4 the broker list and 5 the rows of codes.
  ItemGadgetPage() {
    CFullPage page;
    page.layoutVersion = 0;
    page.twoLayouts = 0;
    page.pageRect = {CGadgetRect{0, 0, 400, 200}, CGadgetRect{0, 0, 400, 200}};
    auto add = [&](CGadgetRect rect, const std::function<void(CItemGadget&)>& set) {
      auto item = std::make_unique<CItemGadget>();
      item->SetDesignRect(rect);
      item->SetLiveFlag(true);
      set(*item);
      page.gadgets[kLayoutEnglish].push_back(std::move(item));
    };
    for (int i = 0; i < 3; ++i)
      add({10, 10 + 22 * i, 110, 30 + 22 * i}, [&](CItemGadget& g) {
        g.SetIntProperty("ComputeID", 5);
        g.SetDisplayWidth(10);
        g.SetProperty("Justify", "2");
        g.SetProperty("UpDateFgColor", "16777215");
        // 32768 is 0x008000, the green that the pixel check expects behind a value that has just
        // been updated.
        g.SetProperty("UpDateBgColor", "32768");
      });
    add({10, 80, 110, 100}, [](CItemGadget& g) {
      // The total carries 1000 plus the ComputeID of the gadgets it adds up, here 1000 + 5.
      g.SetIntProperty("ComputeID", 1005);
      g.SetDisplayWidth(10);
      g.SetProperty("Justify", "6");
    });
    add({130, 10, 390, 30}, [](CItemGadget& g) {
      g.SetIntProperty("BrokerItem", 1);
      g.SetDisplayWidth(20);
      g.SetProperty("ForegroundColor", "8388608");
    });
    add({130, 40, 390, 100}, [](CItemGadget& g) {
      g.SetIntProperty("Linked", 2);
      g.SetIntProperty("NumOfRow", 3);
      g.SetProperty("ForegroundColor", "128");
    });
    CArchive ar;
    WritePageSection(ar, page, Context(ar));
    bytes = ar.TakeBuffer();
  }
  static CPageFileContext Context(CArchive&) { return testsupport::SamplePageContext(); }
  std::string bytes;
};

TEST(FullPageLiveValues, ItemGadgetsShowValuesTotalsAndUpdateColours) {
  LiveScope live;
  CCorvantiViewFullpage view(nullptr, &live.host);
  view.SetViewHost(live.viewHost);
  ItemGadgetPage made;
  CArchive in(made.bytes);
  view.Serialize(in);
  ASSERT_EQ(view.Page().gadgets[kLayoutEnglish].size(), 6u);
  view.resize(600, 300);
  auto item = [&](size_t i) { return dynamic_cast<CItemGadget*>(view.Page().gadgets[kLayoutEnglish][i].get()); };
  // The total must be 1200 + 300 + 5 = 1505, with the comma ignored. Only the third call passes 2,
  // which marks an update rather than a first value and so turns on the update colours.
  view.OnItemUpdate(0, 0, "00005     ", 133, 0, "1,200");
  view.OnItemUpdate(1, 0, "00005     ", 133, 0, "300");
  view.OnItemUpdate(2, 0, "00005     ", 133, 2, "5");
  EXPECT_EQ(item(3)->GetProperty("Value"), "1505");
  view.OnItemUpdate(4, 0, "00005     ", 130, 2, "0001 1234 0568 9999 ");
  std::string codes;
  // Makes 80 codes from "01001," to "01080," for a gadget of three rows; the last row text must
  // then be "=>".
  for (int i = 1; i <= 80; ++i) codes += "0" + std::to_string(1000 + i) + ",";
  view.OnItemUpdate(5, 0, "00005     ", 330, 2, codes);
  EXPECT_EQ(item(2)->m_updated, 1);
  const std::string png = testsupport::GrabToPng(view, "fullpage_item_gadgets");
  ASSERT_FALSE(png.empty());
  const QImage shot(QString::fromStdString(png));
  // The third value was an update: drawn in its update background.
  EXPECT_EQ(shot.pixel(view.Page().gadgets[kLayoutEnglish][2]->GetDeviceRect().left + 2,
                       view.Page().gadgets[kLayoutEnglish][2]->GetDeviceRect().top + 2),
            0xFF008000u);
  // The page shows broker names; brokers the table lacks keep their numbers.
  EXPECT_EQ(item(4)->GetShownText().substr(0, 4), "0001");
  EXPECT_NE(item(4)->GetShownText().find("9999"), std::string::npos);
  EXPECT_FALSE(item(5)->m_rowTexts.empty());
  EXPECT_EQ(item(5)->m_rowTexts.back(), "=>");
  // The racing timer ends the update colours.
  view.Live().RacingHighlights();
  EXPECT_EQ(item(2)->m_updated, 0);
}

}  // namespace CV_TEST_NS
