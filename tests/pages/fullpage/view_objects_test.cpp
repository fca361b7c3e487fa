#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "fake_page.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/view_objects.h"
#include "support/hex.h"

namespace CV_TEST_NS {
namespace view_objects_cases {

using fullpage_fakes::FakePage;
using fullpage_fakes::RecordingDC;
using testsupport::Hex;

// ---- hand-made bytes of the view, button and list objects ----

const char* const kFont =
    "F0FFFFFF 00000000 00000000 00000000 90010000"
    "00 00 00 01 04 00 02 22"
    "417269616C 000000000000000000 000000000000000000 000000000000000000";
const char* const kBaseHiddenTag = "0C6C65D8 F549 4E43 B441 0F16F12D5E3D";

std::string Base(const std::string& name, const std::string& label, bool withHiddenTag,
                 const std::string& hidden = "00000000") {
  return std::string(
             "00000000 00000000 C8000000 64000000"  // rect 0,0,200,100
             "0000"
             "FFFFFF00 00000000 00000000") +
         kFont + name + label +
         "00"          // text
         "01000000" +  // border 1
         (withHiddenTag ? std::string(kBaseHiddenTag) + hidden : std::string());
}

const std::string kViewClass = "FFFF 0000 0E00 43476164676574 566965774F626A";        // CGadgetViewObj
const std::string kButtonClass = "FFFF 0000 1000 43476164676574 427574746F6E4F626A";  // CGadgetButtonObj
const std::string kListClass = "FFFF 0000 0E00 43476164676574 4C6973744F626A";        // CGadgetListObj

// The chart block a new chart view starts with, written out by hand.
const std::string kDefaultChartBlock =
    "01000000 01000000 00000000 1300"                   // 0, 4, 8, 12
    "2900 0100 0000 1B00"                               // 14..20
    "17001700 17001700 17001700 17001700 17001700"      // 22..41
    "02000500 02000500 02000500 02000500 02000500"      // 42..61
    "0100 0100 0100 0100 0100"                          // 62..71
    "0000 1700 1700 0000"                               // 72..79
    "00000000"                                          // 80: no data
    "000000000000000000000000000000000000000000000000"  // 84..107: time key
    "2C01 0000"                                         // 108: tick number 300
    "00000000 01000000 00000000 17000000"               // 112..127
    "0100 0000"                                         // 128
    "02000000 13000000"                                 // 132, 136
    "0100 0000"                                         // 140
    "02000000 01000000 01000000"                        // 144..155
    "0B00 0000"                                         // 156
    "05000000 01000000";                                // 160, 164

const char* const kViewSwitchTag = "E2A466CD F227 414C A169 D06CBF694364";
const char* const kViewClearTag = "EEFCD38D E4ED 824F BF9A 1A850743EA4C";
const char* const kButtonListsTag = "A27EC52E 6B46 6942 8C72 32AC4ACB37C3";
const char* const kButtonTypeTag = "5D8121FD 1C0F 534F B2DB A2B65B295DD6";

// Up to the end of the parts every form has; the tagged sections may be absent.
const std::string kChartViewHead = kViewClass + Base("05 4368617274", "00", true, "01000000") +
                                   "0000"           // chart
                                   "04 436F6465"    // controlling symbol "Code"
                                   "04 30303035" +  // default symbol "0005"
                                   kDefaultChartBlock;
const std::string kChartView = kChartViewHead + kViewSwitchTag +
                               "03 427574"   // switch button "But"
                               "01000000" +  // hidden again
                               kViewClearTag +
                               "00000000";  // clear flag 0

const std::string kButtonHead = kButtonClass + Base("03 427574", "00", true) + "01000000";  // down
const std::string kButton = kButtonHead + kButtonListsTag +
                            "04 53656C6C"                     // caption "Sell"
                            "03 427579"                       // up caption "Buy"
                            "01000000 05 4368617274"          // down list: "Chart"
                            "02000000 03 426964 03 41736B" +  // up list: "Bid", "Ask"
                            kButtonTypeTag +
                            "00000000";  // Switch

const std::string kList = kListClass + Base("04 4C697374", "00", true) +
                          "04 436F6465"                    // control symbol "Code"
                          "00"                             // item code
                          "01000000"                       // Broker Name
                          "02000000 03 2B3330 03 2B3331";  // "+30", "+31"

CGadgetObjList ReadList(const std::string& hex, size_t count) {
  CArchive in(Hex(hex));
  CGadgetObjList list = ReadGadgetObjList(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(list.size(), count);
  return list;
}

TEST(ViewButtonListArchive, ReadFromHandMadeBytesAndWrittenBackByteForByte) {
  ASSERT_EQ(Hex(kDefaultChartBlock).size(), CGadgetViewObj::kChartBlockBytes);
  const std::string all = "0300" + kChartView + kButton + kList;
  CGadgetObjList list = ReadList(all, 3);
  ASSERT_EQ(list.size(), 3u);

  auto* view = dynamic_cast<CGadgetViewObj*>(list[0].get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->m_viewType, CGadgetViewObj::kTypeChart);
  EXPECT_EQ(view->m_controlSymbol, "Code");
  EXPECT_EQ(view->m_defaultSymbol, "0005");
  EXPECT_EQ(view->m_switchButton, "But");
  EXPECT_TRUE(view->IsHidden());
  EXPECT_EQ(view->m_clearFlag, 0);
  EXPECT_EQ(view->m_chartBlock, CGadgetViewObj::DefaultChartBlock());

  auto* button = dynamic_cast<CGadgetButtonObj*>(list[1].get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->m_state, 1);
  EXPECT_EQ(button->m_caption, "Sell");
  EXPECT_EQ(button->m_upCaption, "Buy");
  EXPECT_EQ(button->m_downList, (std::vector<std::string>{"Chart"}));
  EXPECT_EQ(button->m_upList, (std::vector<std::string>{"Bid", "Ask"}));
  EXPECT_EQ(button->m_type, CGadgetButtonObj::kTypeSwitch);

  auto* rows = dynamic_cast<CGadgetListObj*>(list[2].get());
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->m_mode, CGadgetListObj::kModeBroker);
  EXPECT_EQ(rows->m_itemList, (std::vector<std::string>{"+30", "+31"}));
  EXPECT_EQ(rows->m_rowCount, 8);  // four rows per item
  EXPECT_EQ(rows->m_rows.size(), 8u);

  CArchive out;
  WriteGadgetObjList(out, list);
  EXPECT_EQ(out.GetBuffer(), Hex(all));
}

TEST(ViewButtonListArchive, OlderFormsKeepTheirDefaults) {
  // A headline view from before both tags, and a button whose label held
  // both captions.
  const std::string oldView = kViewClass + Base("04 4E657773", "00", false) + "0100 00 00";
  const std::string oldButton = kButtonClass + Base("00", "08 4275792F53656C6C", false) + "00000000";
  CGadgetObjList list = ReadList("0200" + oldView + oldButton, 2);
  ASSERT_EQ(list.size(), 2u);
  auto* view = dynamic_cast<CGadgetViewObj*>(list[0].get());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->m_viewType, CGadgetViewObj::kTypeHeadline);
  EXPECT_EQ(view->m_switchButton, "button");
  EXPECT_EQ(view->m_clearFlag, 1);
  EXPECT_FALSE(view->IsHidden());
  auto* button = dynamic_cast<CGadgetButtonObj*>(list[1].get());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->m_upCaption, "Buy");
  EXPECT_EQ(button->m_caption, "Sell");
  EXPECT_EQ(button->m_type, CGadgetButtonObj::kTypePush);
  EXPECT_EQ(button->ShownCaption(), "Buy");  // up
  button->m_state = 1;
  EXPECT_EQ(button->ShownCaption(), "Sell");
}

TEST(ViewButtonListArchive, TruncatedOrHostileBytesFailCleanly) {
  // Cut anywhere inside the parts every form has, the read fails; cut in
  // the tagged sections it reads an older form or fails, never more.
  // (A button cut inside its base's flag section reads as an older button:
  // the section is optional and nothing tells the two apart.)
  const std::pair<std::string, std::string> forms[] = {
      {kChartViewHead, kChartView}, {kButtonClass + Base("03 427574", "00", false), kButton}, {kList, kList}};
  for (const auto& [head, whole] : forms) {
    const std::string bytes = Hex("0100" + whole);
    const size_t must = Hex("0100" + head).size();
    for (size_t n = 0; n < bytes.size(); ++n) {
      CArchive in(bytes.substr(0, n));
      if (n < must)
        EXPECT_THROW(ReadGadgetObjList(in), CArchiveException) << n;
      else
        try {
          EXPECT_EQ(ReadGadgetObjList(in).size(), 1u);
        } catch (const CArchiveException&) {
        }
    }
  }
  // A name list claiming more entries than the file holds.
  const std::string hostile = kButtonClass + Base("00", "00", true) + "00000000" + kButtonListsTag + "00 00 FFFFFF7F";
  CArchive in(Hex("0100" + hostile));
  EXPECT_THROW(ReadGadgetObjList(in), CArchiveException);
}

// ---- a page that holds objects ----

class ObjectPage : public FakePage {
 public:
  CGadgetObj* FindObjectByName(const std::string& name) const override {
    for (const auto& o : objects)
      if (GadgetEqualNoCase(o->m_name, name)) return o.get();
    return nullptr;
  }
  CGadgetObj* FindCoveringView(const CGadgetObj& object) const override {
    for (const auto& o : objects) {
      if (o->GetKind() != kGadgetKindView || o.get() == &object || o->IsHidden()) continue;
      const CGadgetRect a = o->GetRect(), b = object.GetRect();
      if (a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom) return o.get();
    }
    return nullptr;
  }
  void OnButtonAction(CGadgetButtonObj& button) override { actions.push_back(button.m_name); }
  CGadgetSymbolObj* FindCodeEntry(bool autoPageOnly) const override {
    for (const auto& o : objects)
      if (auto* s = dynamic_cast<CGadgetSymbolObj*>(o.get());
          s && s->m_hideSymbol == 0 && (!autoPageOnly || s->m_autoPage))
        return s;
    return nullptr;
  }
  std::string GetBrokerText(int number, int languageIndex) const override {
    if (number == 123) return languageIndex != 0 ? "CN BROKER" : "ALPHA SEC   ";
    if (number == 4444) return "4444";
    return {};
  }
  std::string GetSymbolName(const std::string& code, char letter) const override {
    if (code == "5") return letter == 'e' ? "HSBC" : "";
    if (code == "388") return letter == 'c' ? "HKEX-C" : "";
    return {};
  }
  template <class T>
  T* Add(std::unique_ptr<T> object, const std::string& name) {
    object->m_name = name;
    object->SetOwner(this);
    T* raw = object.get();
    objects.push_back(std::move(object));
    return raw;
  }
  CGadgetObjList objects;
  std::vector<std::string> actions;
};

TEST(ButtonObject, ClicksShowAndHideNamedObjectsAndUncoverThem) {
  ObjectPage page;
  auto* chart = page.Add(std::make_unique<CGadgetViewObj>(CGadgetRect{0, 0, 300, 200}), "Chart");
  auto* bid = page.Add(std::make_unique<CGadgetStaticObj>(CGadgetRect{10, 10, 60, 30}), "Bid");
  auto* ask = page.Add(std::make_unique<CGadgetStaticObj>(CGadgetRect{400, 10, 460, 30}), "Ask");
  auto* button = page.Add(std::make_unique<CGadgetButtonObj>(CGadgetRect{400, 300, 480, 330}), "_Switch");
  button->m_downList = {"bid", "Nowhere"};  // names compared without case; unknown ones skipped
  button->m_upList = {"Ask"};
  bid->SetHidden(true);

  // Up -> down: the down list shows; Bid lay under the shown chart, which hides.
  button->OnLButtonDown(0, 410, 310);
  EXPECT_TRUE(button->IsSunken());
  EXPECT_TRUE(button->FinishClick());
  EXPECT_EQ(button->m_state, 1);
  EXPECT_FALSE(bid->IsHidden());
  EXPECT_TRUE(ask->IsHidden());
  EXPECT_TRUE(chart->IsHidden());
  EXPECT_EQ(page.actions, (std::vector<std::string>{"_Switch"}));

  // Down -> up.
  button->OnLButtonDown(0, 410, 310);
  button->OnLButtonUp(0, 410, 310);
  EXPECT_EQ(button->m_state, 0);
  EXPECT_TRUE(bid->IsHidden());
  EXPECT_FALSE(ask->IsHidden());
  // A release without a press does nothing.
  EXPECT_FALSE(button->FinishClick());
  EXPECT_EQ(page.actions.size(), 2u);
}

TEST(ButtonObject, SwitchSpringsBackWhileItsStateToggles) {
  ObjectPage page;
  auto* button = page.Add(std::make_unique<CGadgetButtonObj>(CGadgetRect{0, 0, 80, 30}), "b");
  button->m_type = CGadgetButtonObj::kTypeSwitch;
  button->m_caption = "Go";
  button->m_upCaption = "Up";
  button->OnLButtonDown(0, 5, 5);
  EXPECT_TRUE(button->IsSunken());
  button->FinishClick();
  EXPECT_EQ(button->m_state, 1);
  EXPECT_FALSE(button->IsSunken());
  EXPECT_EQ(button->ShownCaption(), "Go");
  button->m_state = 0;
  EXPECT_EQ(button->ShownCaption(), "Go");  // a switch always shows its caption
  // The button cannot be copied.
  EXPECT_EQ(button->Clone(), nullptr);
}

TEST(ListObject, BrokerValuesFillEveryTenthRowWithNames) {
  ObjectPage page;
  auto* list = page.Add(std::make_unique<CGadgetListObj>(CGadgetRect{0, 0, 200, 100}), "L");
  list->m_mode = CGadgetListObj::kModeBroker;
  list->m_itemList.assign(10, "+1");
  list->ResetRows();
  ASSERT_EQ(list->m_rowCount, 40);
  list->SetRowText(3, "0123 4444 ABCD 0000");
  EXPECT_EQ(list->m_rows[3], "0123 ALPHA SEC");
  EXPECT_EQ(list->m_rows[13], "4444");  // a name equal to the number adds nothing
  EXPECT_EQ(list->m_rows[23], "ABCD");
  EXPECT_EQ(list->m_rows[33], "0000");
  EXPECT_EQ(list->m_rows[4], "");
  page.language = 2;
  list->SetRowText(0, "0123");
  EXPECT_EQ(list->m_rows[0], "0123 CN BROKER");
  // An empty value changes no row; a late entry cannot grow the list past its cap.
  list->SetRowText(3, "");
  EXPECT_EQ(list->m_rows[3], "0123 ALPHA SEC");
  list->SetRowText(995, "0001 0002");
  EXPECT_EQ(list->m_rows[995], "0001");
  EXPECT_LE(list->m_rows.size(), CGadgetListObj::kMaxRows);
}

TEST(ListObject, LinkedCodesBecomeRowsWithTheirNames) {
  ObjectPage page;
  auto* list = page.Add(std::make_unique<CGadgetListObj>(CGadgetRect{0, 0, 200, 100}), "L");
  struct Case {
    const char* value;
    int language;
    std::vector<std::string> rows;
  } cases[] = {
      {"5 <= 388,11", 1, {"0005 HSBC", "0388 HKEX-C", "0011 "}},  // English first, then Chinese
      {"12345=0,x7, 1000", 1, {"12345 ", "1000 "}},               // zero and non-numbers give no row
      {"", 1, {}},                                                // ignored: rows stay
  };
  std::vector<std::string> last;
  for (const auto& c : cases) {
    page.language = c.language;
    list->SetRowText(0, c.value);
    if (c.value[0] != '\0') last = c.rows;
    EXPECT_EQ(list->m_rows, c.value[0] ? c.rows : last) << c.value;
    EXPECT_EQ(list->m_rowCount, static_cast<int32_t>(list->m_rows.size()));
  }
  list->ClearRows();
  EXPECT_TRUE(list->m_rows.empty());
  EXPECT_EQ(list->m_rowCount, 0);
}

TEST(ListObject, ThumbDragNeverDividesByNothingNorGoesNegative) {
  ObjectPage page;
  auto* list = page.Add(std::make_unique<CGadgetListObj>(CGadgetRect{0, 0, 200, 100}), "L");
  list->SetRowText(0, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
  // Never drawn: a press does nothing at all.
  list->OnLButtonDown(0, 190, 50);
  EXPECT_EQ(list->m_dragging, 0);
  EXPECT_EQ(list->m_selected, -1);

  // Drawn once with its rows all fitting (no bar, no scale): a drag moves nothing.
  list->m_rows.resize(3);
  list->m_rowCount = 3;
  RecordingDC dc;
  list->Draw(dc);
  ASSERT_GT(list->m_rowHeight, 0);
  list->OnLButtonDown(0, 190, 50);
  ASSERT_EQ(list->m_dragging, 1);
  for (int y : {-500, 0, 49, 500}) {
    list->OnMouseMove(CGadgetListObj::kLeftButton, 190, y);
    EXPECT_EQ(list->m_firstRow, 0) << y;
  }
  EXPECT_TRUE(list->EndDrag());
  EXPECT_FALSE(list->EndDrag());

  // Many rows: the bar shows and the thumb moves within 0 .. count - visible.
  list->SetRowText(0, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
  list->Draw(dc);
  ASSERT_LT(list->m_visibleRows, list->m_rowCount);
  ASSERT_GT(list->m_pixelsPerRow, 0.0f);
  list->OnLButtonDown(0, 190, 50);
  list->OnMouseMove(CGadgetListObj::kLeftButton, 190, 5000);
  EXPECT_EQ(list->m_firstRow, list->m_rowCount - list->m_visibleRows);
  list->OnMouseMove(CGadgetListObj::kLeftButton, 190, -5000);
  EXPECT_EQ(list->m_firstRow, 0);
  // Shrunk below its two arrow buttons the bar has no track: the drag stays put.
  list->SetRect({0, 0, 200, 33});
  list->Draw(dc);
  EXPECT_EQ(list->m_pixelsPerRow, 0.0f);
  list->OnLButtonDown(0, 190, 16);
  ASSERT_EQ(list->m_dragging, 1);
  list->OnMouseMove(CGadgetListObj::kLeftButton, 190, 5000);
  EXPECT_EQ(list->m_firstRow, 0);
  list->EndDrag();
  list->SetRect({0, 0, 200, 100});
  list->Draw(dc);
  list->OnLButtonDown(0, 190, 50);
  // Moving without the button held ends the drag.
  list->OnMouseMove(0, 190, 5000);
  EXPECT_EQ(list->m_firstRow, 0);
  EXPECT_EQ(list->m_dragging, 0);
  // The arrows step one row, never below 0.
  list->OnLButtonDown(0, 190, 2);
  EXPECT_EQ(list->m_firstRow, 0);
  list->OnLButtonDown(0, 190, 97);
  EXPECT_EQ(list->m_firstRow, 1);
}

TEST(ListObject, DoubleClickEntersTheRowsCodeIntoTheAutoPageEntry) {
  ObjectPage page;
  auto* plain = page.Add(std::make_unique<CGadgetSymbolObj>(CGadgetRect{0, 200, 50, 220}), "Plain");
  auto* entry = page.Add(std::make_unique<CGadgetSymbolObj>(CGadgetRect{60, 200, 110, 220}), "Auto");
  entry->m_autoPage = 1;
  auto* list = page.Add(std::make_unique<CGadgetListObj>(CGadgetRect{0, 0, 200, 100}), "L");
  list->m_mode = CGadgetListObj::kModeBroker;
  list->m_itemList = {"+1"};
  list->ResetRows();
  list->SetRowText(0, "0123");
  RecordingDC dc;
  list->Draw(dc);
  list->OnLButtonDblClk(0, 20, 5);  // row 0
  EXPECT_EQ(list->m_selected, 0);
  EXPECT_EQ(entry->GetText(), ".123");
  EXPECT_EQ(page.submitted, (std::vector<std::string>{".123"}));
  EXPECT_EQ(plain->GetText(), "");
  // A row without a number enters nothing.
  list->OnLButtonDblClk(0, 20, 5 + list->m_rowHeight);
  EXPECT_EQ(page.submitted.size(), 1u);
}

TEST(ViewObject, EditModeDrawsItsCaptionAndAnUnregisteredClassHostsNothing) {
  ObjectPage page;
  auto* view =
      page.Add(std::make_unique<CGadgetViewObj>(CGadgetRect{0, 0, 200, 100}, CGadgetViewObj::kTypeHeadline), "V");
  page.editMode = true;
  RecordingDC dc;
  view->Draw(dc);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "News");
  EXPECT_EQ(dc.fills.front().second, 0xFFFFFFu);
  // Run mode: the fake page registers no views, so nothing is hosted or covered.
  page.editMode = false;
  RecordingDC run;
  view->Draw(run);
  EXPECT_EQ(view->GetHostedView(), nullptr);
  EXPECT_TRUE(run.texts.empty());
  EXPECT_EQ(view->ViewClassName(), std::string("CCorvantiViewHeadLine"));
  // A copy keeps the type and the block, not the name.
  auto copy = view->Clone();
  auto* copied = dynamic_cast<CGadgetViewObj*>(copy.get());
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->m_viewType, CGadgetViewObj::kTypeHeadline);
  EXPECT_EQ(copied->m_chartBlock, view->m_chartBlock);
}

}  // namespace view_objects_cases
}  // namespace CV_TEST_NS
