// The web browser page's rules, without the web view: which addresses are
// navigated, the address box's history and its page-file form, the home
// pages, and the favourites folder of internet shortcut files.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CArchive;

// Only web pages and the blank page are opened: anything else a user types
// or a shortcut file holds (local files, other schemes, text with blanks or
// control characters) is refused.
bool IsNavigableAddress(std::string_view address);
// The form a typed address is navigated and listed in: lower-cased (ASCII)
// and trimmed at both ends.
std::string NormaliseAddress(std::string_view text);
// The address with its trailing slash removed, or with one appended.
std::string SlashToggled(std::string_view address);

inline constexpr const char* kBlankPage = "about:blank";

// The address box's entries, newest first.
class CBrowserHistory {
 public:
  static constexpr int kSavedEntries = 10;
  static constexpr size_t kMaxEntryChars = 260;

  const std::vector<std::string>& Entries() const { return m_entries; }
  // The first entry equal to `text` (exact comparison of at most
  // kMaxEntryChars bytes) after position `start`, wrapping round; -1 when
  // there is none.
  int FindInHistory(int start, std::string_view text) const;
  // Inserts `inserted` at the top unless `listed` or its slash-toggled form
  // is already an entry; true when it was inserted.
  bool InsertUnlessListed(std::string_view listed, std::string_view inserted);
  // The entry's text; "about:blank" when the index is out of range.
  std::string GetHistoryEntry(int index) const;
  // The saved entries as the page file holds them: always ten, the empty
  // ones filling the end.
  std::vector<std::string> Saved() const;
  // Puts saved entries into an empty box in their order, empty ones left out.
  void Restore(const std::vector<std::string>& saved);
  void Clear() { m_entries.clear(); }

 private:
  std::vector<std::string> m_entries;
};

// The page's part of a page file: the ten saved history entries. Loading
// gives them in `saved`.
void SerializeBrowserHistory(CArchive& ar, std::vector<std::string>& saved);

// The three home pages, settings with the exchange's addresses as defaults;
// a setting that is not a navigable address gives its default.
struct CBrowserHomePages {
  static constexpr const char* kSection = "Browser";
  static constexpr const char* kEnglishKey = "Home Page English";
  static constexpr const char* kTraditionalKey = "Home Page Traditional Chinese";
  static constexpr const char* kSimplifiedKey = "Home Page Simplified Chinese";
  static constexpr const char* kEnglishDefault = "https://www.exchange.example/en/";
  static constexpr const char* kTraditionalDefault = "https://www.exchange.example/tc/";
  static constexpr const char* kSimplifiedDefault = "https://www.exchange.example/sc/";

  // The page of an interface language (2 Traditional, 3 Simplified Chinese,
  // anything else English), from the program's settings store.
  static std::string ForLanguage(int language);
};

// One level of the favourites menu: the subfolders that hold shortcuts (at
// any depth), sorted without case, above this folder's shortcuts, sorted
// the same way. A shortcut's index names its address in CFavorites.
struct CFavoriteMenu {
  struct Item {
    std::string text;
    int index = 0;
  };
  // A subfolder's name and its level (defined below: a pair of a name and
  // the class being defined is not constructible inside it for every
  // compiler).
  struct Folder;
  std::vector<Folder> folders;
  std::vector<Item> shortcuts;
};

struct CFavoriteMenu::Folder {
  std::string name;
  CFavoriteMenu menu;
};

class CFavorites {
 public:
  static constexpr size_t kMaxAddressBytes = 2047;  // a 2,048-byte value buffer
  static constexpr int kMaxDepth = 16;              // folder levels read
  static constexpr size_t kMaxNameBytes = 120;      // a favourite's name

  // The "Favorites" folder of the program folder.
  static std::filesystem::path DefaultFolder();

  // Reads `folder` into `menu`, numbering its shortcuts from `first`;
  // returns the next free index. Addresses go to Addresses() at their index.
  int BuildFavoritesMenu(const std::filesystem::path& folder, int first, CFavoriteMenu& menu, int depth = 0);
  // Empties the menu's addresses (before a rebuild).
  void Clear() { m_addresses.clear(); }
  const std::vector<std::string>& Addresses() const { return m_addresses; }
  std::string AddressAt(int index) const;

  // The "URL" value of the "InternetShortcut" section, cut to
  // kMaxAddressBytes; empty when absent or unreadable.
  static std::string ReadShortcutAddress(const std::filesystem::path& file);
  // A name a user typed for a favourite, checked: trimmed, not empty, no
  // separators, control characters or leading dot, at most kMaxNameBytes.
  // Empty when it is refused.
  static std::string CheckName(std::string_view name);
  // Writes "<name>.url" for `address` in `folder` (made when missing),
  // atomically. False with `error` set when the name or the address is
  // refused or the file cannot be written.
  static bool AddFavorite(const std::filesystem::path& folder, std::string_view name, std::string_view address,
                          std::string* error);

 private:
  std::vector<std::string> m_addresses;
};
