/*
 * Checks the browser page's logic without its widgets: which addresses may be opened, the address
 * history and its saved form, the home page for each language, and favourites kept as shortcut
 * files. History entries pass through Saved and Restore to an archive, while favourites are read
 * from and written to a folder tree. Tests that touch settings or files work under a temporary
 * home.
 */
#include "pages/browser/browser_page.h"

#include <gtest/gtest.h>

#include "platform/archive.h"
#include "platform/registry.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

namespace fs = std::filesystem;
using testsupport::Put;
using testsupport::Slurp;

TEST(BrowserAddressTest, OnlyWebPagesAndTheBlankPageAreNavigated) {
  struct Case {
    const char* address;
    bool navigable;
  };
  const Case cases[] = {
      {"http://www.exchange.example/", true},
      {"HTTPS://Example.com/a?b=c#d", true},
      {"about:blank", true},
      {"about:config", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com/", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http://a.example/ b", false},
      {"http://a.example/\r\nx", false},
      {"", false},
      {" http://a.example/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNavigableAddress(c.address), c.navigable) << c.address;
  // The whole address is lower-cased, path included, and blanks and tabs at both ends are dropped.
  EXPECT_EQ(NormaliseAddress("  HTTP://Example.COM/Path \t"), "http://example.com/path");
  EXPECT_EQ(SlashToggled("http://a.example/"), "http://a.example");
  EXPECT_EQ(SlashToggled("http://a.example"), "http://a.example/");
  EXPECT_EQ(SlashToggled(""), "/");
}

TEST(BrowserHistoryTest, NewAddressesGoOnTopUnlessTheyOrTheirSlashToggledFormAreListed) {
  CBrowserHistory history;
  EXPECT_EQ(history.GetHistoryEntry(0), "about:blank");
  // The first argument is looked up in the list and the second is what gets stored.
  EXPECT_TRUE(history.InsertUnlessListed("http://a.example/", "http://a.example/"));
  EXPECT_TRUE(history.InsertUnlessListed("http://b.example", "http://b.example"));
  // Listed as is, or with the slash toggled: not again.
  EXPECT_FALSE(history.InsertUnlessListed("http://a.example", "http://a.example"));
  EXPECT_FALSE(history.InsertUnlessListed("http://b.example/", "http://b.example/"));
  // The listed text is tested, the normalised form inserted.
  EXPECT_TRUE(history.InsertUnlessListed("HTTP://C.example", "http://c.example"));
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"http://c.example", "http://b.example", "http://a.example/"}));
  // Exact comparison, searching after the start and wrapping round.
  EXPECT_EQ(history.FindInHistory(-1, "HTTP://C.EXAMPLE"), -1);
  EXPECT_EQ(history.FindInHistory(-1, "http://a.example/"), 2);
  // The search begins at the entry after the given one: from 1 it tries entry 2, then wraps round
  // to 0 and finds the match there. A start of -1 therefore searches from the top.
  EXPECT_EQ(history.FindInHistory(1, "http://c.example"), 0);
  EXPECT_EQ(history.GetHistoryEntry(1), "http://b.example");
  EXPECT_EQ(history.GetHistoryEntry(3), "about:blank");
  EXPECT_EQ(history.GetHistoryEntry(-1), "about:blank");
}

TEST(BrowserHistoryTest, PageFileHoldsTenStringsAndRestoresTheFilledOnesInOrder) {
  // Two entries and eight empty strings, as archive strings (length byte,
  // then the bytes).
  std::string bytes =
      "\x11http://a.example/"
      "\x0fhttps://b.test/";
  // Each zero byte is the length of an empty string, so eight of them bring the two filled entries
  // up to the ten strings that the format holds.
  bytes += std::string(8, '\0');
  CArchive in(bytes);
  std::vector<std::string> saved;
  SerializeBrowserHistory(in, saved);
  ASSERT_EQ(saved.size(), 10u);
  CBrowserHistory history;
  history.Restore(saved);
  EXPECT_EQ(history.Entries(), (std::vector<std::string>{"http://a.example/", "https://b.test/"}));
  // Written back: the same bytes. Entries past ten and past 260 bytes are cut.
  std::vector<std::string> out = history.Saved();
  // An archive built without bytes is for storing, and the same function then writes where it read
  // before. The empty strings that Restore skipped must be padded back by Saved, or the bytes
  // would differ.
  CArchive store;
  SerializeBrowserHistory(store, out);
  EXPECT_EQ(store.GetBuffer(), bytes);
  // Twelve more entries make fourteen in the list, each new one longer than 260 bytes. Saved has
  // to cut both the number of entries and the length of each, and entry 0 is the one inserted
  // last.
  for (int i = 0; i < 12; ++i)
    history.InsertUnlessListed("http://x" + std::to_string(i) + std::string(300, 'y'),
                               "http://x" + std::to_string(i) + std::string(300, 'y'));
  const std::vector<std::string> cut = history.Saved();
  ASSERT_EQ(cut.size(), 10u);
  EXPECT_EQ(cut[0].size(), CBrowserHistory::kMaxEntryChars);
  // A truncated file is refused, not read past its end.
  CArchive shortFile(std::string("\x11http://a.example/", 18));
  EXPECT_THROW(SerializeBrowserHistory(shortFile, saved), CArchiveException);
}

TEST(BrowserHomePageTest, EachLanguageHasADefaultThatASettingReplaces) {
  testsupport::TempHome home("cvbrowser");
  CRegistryStore& reg = GetRegistry();
  EXPECT_EQ(CBrowserHomePages::ForLanguage(1), CBrowserHomePages::kEnglishDefault);
  EXPECT_EQ(CBrowserHomePages::ForLanguage(2), CBrowserHomePages::kTraditionalDefault);
  EXPECT_EQ(CBrowserHomePages::ForLanguage(3), CBrowserHomePages::kSimplifiedDefault);
  // A language number outside 1 to 3, here 0, falls back to English.
  EXPECT_EQ(CBrowserHomePages::ForLanguage(0), CBrowserHomePages::kEnglishDefault);
  reg.SetString(CBrowserHomePages::kSection, CBrowserHomePages::kTraditionalKey, "https://tc.example/");
  // A setting that is no web page gives the default.
  reg.SetString(CBrowserHomePages::kSection, CBrowserHomePages::kSimplifiedKey, "file:///etc/passwd");
  EXPECT_EQ(CBrowserHomePages::ForLanguage(2), "https://tc.example/");
  EXPECT_EQ(CBrowserHomePages::ForLanguage(3), CBrowserHomePages::kSimplifiedDefault);
  // Takes the addresses set above out of the store again, so that later reads get the defaults.
  reg.DeleteSection(CBrowserHomePages::kSection);
}

// Gives each favourites test its own temporary home and the path of a folder in it. The folder
// itself is not created here, so a test can also start without one. The home must stay declared
// above the folder, because members are initialised in declaration order and the path is built
// from it.
class FavoritesTest : public ::testing::Test {
 protected:
  static std::string Shortcut(const std::string& url) { return "[InternetShortcut]\r\nURL=" + url + "\r\n"; }
  testsupport::TempHome home{"cvfavorites"};
  fs::path folder = home.Path() / "Favorites";
};

TEST_F(FavoritesTest, MenuListsNonEmptySubfoldersAboveSortedShortcuts) {
  fs::create_directories(folder / "zeta");
  fs::create_directories(folder / "Alpha" / "deep");
  fs::create_directories(folder / "Empty" / "AlsoEmpty");
  Put(folder / "b news.url", Shortcut("http://b.example/"));
  Put(folder / "A Bank.url", "[InternetShortcut]\nURL=https://a.example/\n");  // LF lines too
  Put(folder / "NoUrl.url", "[InternetShortcut]\r\nIconIndex=0\r\n");
  Put(folder / "upper.URL", Shortcut("http://skipped.example/"));  // the ending is case-sensitive
  Put(folder / ".hidden.url", Shortcut("http://hidden.example/"));
  Put(folder / "notes.txt", "x");
  Put(folder / "zeta" / "z.url", Shortcut("http://z.example/"));
  Put(folder / "Alpha" / "deep" / "d.url", Shortcut("http://d.example/"));
  Put(folder / "Empty" / "readme.txt", "x");

  CFavorites favorites;
  CFavoriteMenu menu;
  // The result is the next free index: starting at 0, three shortcuts here, one in Alpha/deep and
  // one in zeta give 5. The hidden file, the upper-case ending and the text files take no number.
  EXPECT_EQ(favorites.BuildFavoritesMenu(folder, 0, menu), 5);
  // This folder's shortcuts, sorted without case, numbered first.
  ASSERT_EQ(menu.shortcuts.size(), 3u);
  EXPECT_EQ(menu.shortcuts[0].text, "A Bank");
  EXPECT_EQ(menu.shortcuts[1].text, "b news");
  EXPECT_EQ(menu.shortcuts[2].text, "NoUrl");
  EXPECT_EQ(favorites.AddressAt(menu.shortcuts[0].index), "https://a.example/");
  EXPECT_EQ(favorites.AddressAt(menu.shortcuts[1].index), "http://b.example/");
  EXPECT_EQ(favorites.AddressAt(menu.shortcuts[2].index), "");  // no URL key: the empty address
  // Subfolders with a shortcut at any depth, sorted; the empty one left out.
  ASSERT_EQ(menu.folders.size(), 2u);
  EXPECT_EQ(menu.folders[0].name, "Alpha");
  EXPECT_EQ(menu.folders[1].name, "zeta");
  const CFavoriteMenu& alpha = menu.folders[0].menu;
  // Alpha holds no shortcut of its own and is listed only because the folder below it does.
  ASSERT_EQ(alpha.folders.size(), 1u);
  EXPECT_TRUE(alpha.shortcuts.empty());
  EXPECT_EQ(alpha.folders[0].name, "deep");
  EXPECT_EQ(favorites.AddressAt(alpha.folders[0].menu.shortcuts.at(0).index), "http://d.example/");
  EXPECT_EQ(favorites.AddressAt(menu.folders[1].menu.shortcuts.at(0).index), "http://z.example/");
  EXPECT_EQ(favorites.AddressAt(99), "");
  // A missing folder gives an empty menu.
  CFavoriteMenu none;
  // With nothing found the start index comes back unchanged, so a caller can go on numbering from
  // it.
  EXPECT_EQ(favorites.BuildFavoritesMenu(folder / "missing", 7, none), 7);
  EXPECT_TRUE(none.folders.empty() && none.shortcuts.empty());
}

TEST_F(FavoritesTest, AFolderLoopEndsAtTheDepthBound) {
  fs::create_directories(folder);
  Put(folder / "a.url", Shortcut("http://a.example/"));
  // The link points back at its own parent, so every level shows the same a.url again. One
  // shortcut is counted per level, which makes the total equal to the depth bound.
  fs::create_directory_symlink(folder, folder / "loop");
  CFavorites favorites;
  CFavoriteMenu menu;
  EXPECT_EQ(favorites.BuildFavoritesMenu(folder, 0, menu), CFavorites::kMaxDepth);
}

TEST_F(FavoritesTest, ShortcutAddressesAreBoundedTo2047Bytes) {
  fs::create_directories(folder);
  // The address is 17 + 5000 = 5017 bytes long, well past the bound, and is cut rather than
  // refused.
  Put(folder / "long.url", Shortcut("http://a.example/" + std::string(5000, 'x')));
  EXPECT_EQ(CFavorites::ReadShortcutAddress(folder / "long.url").size(), CFavorites::kMaxAddressBytes);
  EXPECT_EQ(CFavorites::ReadShortcutAddress(folder / "missing.url"), "");
}

TEST_F(FavoritesTest, AddingWritesAShortcutUnderACheckedBareName) {
  std::string error;
  // The folder does not exist yet, so adding the first favourite has to create it. The blanks
  // around the name are trimmed before it becomes a file name.
  ASSERT_TRUE(CFavorites::AddFavorite(folder, "  Market news ", "https://news.example/today", &error)) << error;
  EXPECT_EQ(Slurp(folder / "Market news.url"), "[InternetShortcut]\r\nURL=https://news.example/today\r\n");
  EXPECT_EQ(CFavorites::ReadShortcutAddress(folder / "Market news.url"), "https://news.example/today");
  // Refused names and addresses write nothing.
  const char* badNames[] = {"", "   ", "../escape", "a/b", "a\\b", ".hidden", "c:x", "tab\there"};
  for (const char* name : badNames) {
    // Cleared on each round, so that a message left by the previous name cannot satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(CFavorites::AddFavorite(folder, name, "https://a.example/", &error)) << name;
    EXPECT_FALSE(error.empty());
  }
  EXPECT_FALSE(CFavorites::AddFavorite(folder, std::string(200, 'n'), "https://a.example/", &error));
  EXPECT_FALSE(CFavorites::AddFavorite(folder, "local", "file:///etc/passwd", &error));
  // Written as it stands, the line break would put a second URL line into the shortcut file.
  EXPECT_FALSE(CFavorites::AddFavorite(folder, "two lines", "http://a.example/\r\nURL=x", &error));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u);
  // "../escape" would land beside the Favorites folder, where the count above does not look.
  EXPECT_FALSE(fs::exists(home.Path() / "escape.url"));
}

}  // namespace CV_TEST_NS
