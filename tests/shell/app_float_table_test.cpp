// The floating-window table (ids 35301-35400) and the rules of its entries
// in the Window menu, on a list standing in for the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/app_float_table.h"

namespace CV_TEST_NS {

// Equality covers id and text, so whole menus can be compared, order included.
struct Entry {
  int id;
  std::string text;
  bool operator==(const Entry& o) const { return id == o.id && text == o.text; }
};

// Implements the menu interface on a plain vector. The entries are public so that a test can
// compare the whole list after an operation instead of asking for positions one by one.
class ListMenu : public CMenuModel {
 public:
  explicit ListMenu(std::vector<Entry> entries) : entries(std::move(entries)) {}
  int Count() const override { return static_cast<int>(entries.size()); }
  // at() throws on a bad position, so a rule that looks past the end fails the test instead of
  // reading stray memory.
  int IdAt(int pos) const override { return entries.at(static_cast<size_t>(pos)).id; }
  void InsertAt(int pos, int id, const std::string& text) override {
    ASSERT_GE(pos, 0);
    // A position equal to the count is valid and appends.
    ASSERT_LE(pos, Count());
    entries.insert(entries.begin() + pos, Entry{id, text});
  }
  void RemoveById(int id) override {
    // remove_if only gathers the kept entries at the front; the erase drops the rest. An id that
    // is not listed leaves the menu unchanged.
    entries.erase(std::remove_if(entries.begin(), entries.end(), [id](const Entry& e) { return e.id == id; }),
                  entries.end());
  }
  std::vector<Entry> entries;
};

const std::string kHeader = "--- Float Windows ---";

// A Window menu as the main frame makes it: the class library's Window
// commands, the last one last.
std::vector<Entry> WindowMenu() {
  // The ids are deliberately out of numeric order: 57649 comes last although 57651 is higher, so
  // "last" has to mean position and not greatest id.
  return {{57648, "New Window"}, {57650, "Cascade"}, {57651, "Tile"}, {57649, "Arrange Icons"}};
}

// Adds as the application does: position, then the entry.
int AddEntry(ListMenu& menu, int id, const std::string& title) {
  const int pos = FloatMenuInsertPosition(&menu, id);
  // Position 0 means "do not insert", not "insert at the top", so the entry is skipped then.
  if (pos) AddFloatMenuEntry(menu, pos, id, title, kHeader);
  return pos;
}

// Window n is the address of element n, which also lets a title lookup recover n by subtraction.
// Callers must keep n below 200.
int g_windows[200];  // distinct addresses standing in for windows
void* W(int n) { return &g_windows[n]; }

TEST(AppFloatTable, HundredIdsThenZeroAndFreedIdsAreReused) {
  CFloatWndTable table;
  // Ids are handed out in ascending order from 35301, which the arithmetic below relies on: window
  // 49 holds 35350 and window 99 holds 35400.
  for (int n = 0; n < 100; ++n) ASSERT_EQ(table.Add(W(n)), 35301 + n);
  EXPECT_EQ(table.Add(W(100)), 0) << "the 101st window gets no id";
  EXPECT_EQ(table.Snapshot().size(), 100u);
  EXPECT_EQ(table.Get(35400), W(99));

  EXPECT_EQ(table.Remove(W(49)), (std::vector<uint16_t>{35350}));
  EXPECT_EQ(table.Get(35350), nullptr);
  EXPECT_EQ(table.Add(W(100)), 35350) << "the freed id is given out again";
  EXPECT_EQ(table.Add(W(101)), 0);

  // The lowest free id first.
  table.Remove(W(80));
  table.Remove(W(10));
  // Window 10 held 35301 + 10 = 35311 and window 80 held 35381; the lower id comes back first.
  EXPECT_EQ(table.Add(W(102)), 35311);
  EXPECT_EQ(table.Add(W(103)), 35381);
}

TEST(AppFloatTable, NullUnknownAndOutOfRangeChangeNothing) {
  CFloatWndTable table;
  EXPECT_EQ(table.Add(nullptr), 0);
  EXPECT_TRUE(table.Remove(nullptr).empty());
  EXPECT_TRUE(table.Remove(W(1)).empty());
  ASSERT_EQ(table.Add(W(1)), 35301);
  EXPECT_EQ(table.Add(W(1)), 35301) << "a window registered twice keeps its one id";
  EXPECT_EQ(table.Snapshot().size(), 1u);
  // Covers both neighbours of the range. 35300 is the menu header's id and belongs to no window.
  for (int id : {0, 35299, 35300, 35401, 65535, -1}) EXPECT_EQ(table.Get(id), nullptr) << id;
  EXPECT_EQ(table.Remove(W(1)), (std::vector<uint16_t>{35301}));
  EXPECT_TRUE(table.Snapshot().empty());
}

TEST(AppFloatTable, ConcurrentAddsAndRemovesNeverShareAnId) {
  CFloatWndTable table;
  std::vector<std::thread> threads;
  // Sized before the threads start. Thread t appends only to ids[t], so the lists need no lock of
  // their own.
  std::vector<std::vector<uint16_t>> ids(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&table, &ids, t] {
      for (int round = 0; round < 50; ++round) {
        // Four threads with 25 windows of their own add up to exactly the 100 slots. There is room
        // for every add, so a 0 would mean that a slot was lost.
        for (int n = 0; n < 25; ++n) ids[t].push_back(table.Add(W(t * 25 + n)));
        // The last round keeps its windows, leaving a full table to inspect.
        if (round < 49)
          for (int n = 0; n < 25; ++n) table.Remove(W(t * 25 + n));
      }
    });
  }
  for (auto& th : threads) th.join();
  const auto slots = table.Snapshot();
  ASSERT_EQ(slots.size(), 100u);
  std::set<void*> windows;
  for (const auto& [id, wnd] : slots) windows.insert(wnd);
  // 100 slots holding 100 different windows rule out one window in two slots, which would have
  // crowded another one out.
  EXPECT_EQ(windows.size(), 100u);
  for (const auto& perThread : ids)
    EXPECT_TRUE(std::none_of(perThread.begin(), perThread.end(), [](uint16_t id) { return id == 0; }));
}

TEST(AppFloatMenu, EntriesFollowTheWindowCommandsUnderOneHeader) {
  ListMenu menu(WindowMenu());
  // The position returned is the one found before inserting. The header goes in at 4 and the entry
  // lands at 5, which is why the next entry gets 6.
  EXPECT_EQ(AddEntry(menu, 35301, "Chart 0005"), 4) << "after the last Window command, the menu's last entry";
  EXPECT_EQ(AddEntry(menu, 35302, "Monitor"), 6) << "after the last floating-window entry";
  std::vector<Entry> expected = WindowMenu();
  expected.push_back({35300, kHeader});
  expected.push_back({35301, "Chart 0005"});
  expected.push_back({35302, "Monitor"});
  EXPECT_EQ(menu.entries, expected);

  // 0 here keeps an already listed window from being entered twice.
  EXPECT_EQ(FloatMenuInsertPosition(&menu, 35301), 0) << "already there";
  RemoveFloatMenuEntry(menu, 35301);
  ASSERT_EQ(menu.Count(), 6);
  EXPECT_EQ(menu.IdAt(4), 35300) << "the header stays while a window is listed";
  RemoveFloatMenuEntry(menu, 35302);
  EXPECT_EQ(menu.entries, WindowMenu()) << "the header goes with the last window";
}

TEST(AppFloatMenu, InsertPositionCases) {
  struct Case {
    const char* what;
    std::vector<Entry> menu;
    int id;
    int pos;
  };
  // The position is one past the last listed floating entry, or failing that one past the last
  // Window command. In the final case 35305 sits at 2, giving 3, and the Cascade entry further
  // down is ignored.
  const Case cases[] = {
      {"window commands before other entries",
       {{57648, "New"}, {57650, "Cascade"}, {0, ""}, {1234, "Other"}},
       35301,
       2},
      {"no Window command", {{1234, "Other"}, {0, ""}}, 35301, 0},
      {"empty menu", {}, 35301, 0},
      {"id below the range", WindowMenu(), 35299, 0},
      {"id above the range", WindowMenu(), 35401, 0},
      {"the header's own id", WindowMenu(), 35300, 4},
      {"after existing entries, not the commands",
       {{57648, "New"}, {35300, kHeader}, {35305, "A"}, {0, ""}, {57650, "Cascade"}},
       35306,
       3},
  };
  for (const Case& c : cases) {
    ListMenu menu(c.menu);
    EXPECT_EQ(FloatMenuInsertPosition(&menu, c.id), c.pos) << c.what;
  }
  EXPECT_EQ(FloatMenuInsertPosition(nullptr, 35301), 0) << "no menu";
}

TEST(AppFloatMenu, RebuildListsRegisteredWindowsInSlotOrder) {
  CFloatWndTable table;
  table.Add(W(0));
  table.Add(W(1));
  table.Add(W(2));
  // Leaves a gap at 35302. Later windows keep their ids; the table does not close up.
  table.Remove(W(1));
  const std::vector<std::string> titles = {"Chart A", "gone", "Monitor C"};
  auto title = [&titles](void* wnd) { return titles.at(static_cast<size_t>(static_cast<int*>(wnd) - g_windows)); };

  ListMenu menu(WindowMenu());
  AddEntry(menu, 35301, "Chart A");
  AddEntry(menu, 35302, "gone");
  AddEntry(menu, 35303, "Monitor C");
  // One call takes out the header together with the floating entries, including the stale "gone",
  // and leaves the Window commands alone.
  RemoveFloatWndMenu(menu);
  EXPECT_EQ(menu.entries, WindowMenu());

  // Entries take their ids from the table, so Monitor C stays 35303 and the menu command still
  // reaches the right window.
  RebuildFloatWndMenu(menu, table.Snapshot(), title, kHeader);
  std::vector<Entry> expected = WindowMenu();
  expected.push_back({35300, kHeader});
  expected.push_back({35301, "Chart A"});
  expected.push_back({35303, "Monitor C"});
  EXPECT_EQ(menu.entries, expected);

  // Nothing to list, or nowhere to list it: the menu stays as it is.
  ListMenu bare({{1234, "Other"}});
  RebuildFloatWndMenu(bare, table.Snapshot(), title, kHeader);
  EXPECT_EQ(bare.entries, (std::vector<Entry>{{1234, "Other"}}));
  ListMenu windowOnly(WindowMenu());
  // An empty snapshot must not leave a header with nothing below it.
  RebuildFloatWndMenu(windowOnly, {}, title, kHeader);
  EXPECT_EQ(windowOnly.entries, WindowMenu());
}
}  // namespace CV_TEST_NS
