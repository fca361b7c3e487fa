// The list of newer pages the quote server announces ("UpdatePagelist.txt")
// and the version a text page file carries, so that page loaders know when
// to ask the server for a new copy.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

class CPageListUpdates {
 public:
  // Reads the list from `folder` (the program folder).
  explicit CPageListUpdates(std::filesystem::path folder);
  virtual ~CPageListUpdates() = default;

  static constexpr const char* kFileName = "UpdatePagelist.txt";
  // Longest list word kept; longer ones are skipped with their line.
  static constexpr size_t kMaxWord = 51;
  static constexpr size_t kMaxLine = 255;
  // A page file longer than this is not a page.
  static constexpr size_t kMaxFileBytes = 4u << 20;

  // Reloads the list; false (and the list kept) when the file cannot be read.
  bool Read();
  // Whether the list holds a higher update number for the page (names
  // compared without regard to case).
  bool IsNewerListed(const std::string& pageName, int version) const;
  // The description and version of a page in its text form; the text "\x02"
  // when the file cannot be opened. `language` 1 English, else Chinese.
  static std::string ReadPageDescription(const std::filesystem::path& path, int& version, int language);

  // The listed pages the program folder lacks or holds at a lower version
  // than listed: the pages to fetch so that the page lists show the
  // network's pages. Names spelled as listed: the server's files and the
  // program folder's tell case apart.
  std::vector<std::string> PagesToFetch(int language) const;

  const std::filesystem::path& Folder() const { return m_folder; }
  void SetFolder(std::filesystem::path folder) { m_folder = std::move(folder); }
  size_t Count() const { return m_pages.size(); }

 private:
  std::filesystem::path m_folder;
  struct CListedPage {
    std::string name;  // as listed
    std::string number;
  };
  // Lower-case page name -> the page as listed and its update number text.
  std::map<std::string, CListedPage> m_pages;
};

// The program's one list, over the program folder.
CPageListUpdates& PageListUpdates();
