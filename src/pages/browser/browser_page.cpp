/*
 * Decides which addresses may be opened, keeps the address list behind the address box, picks a
 * home page by language and turns a folder tree of .url files into a menu. Addresses are meant to
 * pass NormaliseAddress before IsNavigableAddress, since the blank page is matched exactly. The
 * favourites are held in two parts: the menu tree carries texts and indices, and m_addresses holds
 * the address at each index, so both have to be cleared and rebuilt together. File system errors
 * lead to shorter results, not exceptions, wherever an error_code is passed.
 */
#include "pages/browser/browser_page.h"

#include <algorithm>
#include <system_error>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/trim.h"

namespace fs = std::filesystem;

namespace {

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// Changes only A to Z, so the bytes of a multi-byte UTF-8 character pass through unaltered and the
// locale plays no part.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive order of menu texts.
bool LessNoCase(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
}

}  // namespace

bool IsNavigableAddress(std::string_view address) {
  // Exact comparison: "About:Blank" is accepted only once it has been lower-cased.
  if (address == kBlankPage) return true;
  std::string_view rest;
  if (StartsNoCase(address, "http://")) {
    rest = address.substr(7);
  } else if (StartsNoCase(address, "https://")) {
    rest = address.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and would
  // count as control characters.
  for (char c : address)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  return true;
}

std::string NormaliseAddress(std::string_view text) {
  std::string out(Trim(text));
  std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
  return out;
}

// "a/" gives "a" and "a" gives "a/"; empty text gives "/".
std::string SlashToggled(std::string_view address) {
  if (!address.empty() && address.back() == '/') return std::string(address.substr(0, address.size() - 1));
  return std::string(address) + '/';
}

// ---------------------------------------------------------------- history

int CBrowserHistory::FindInHistory(int start, std::string_view text) const {
  const int count = static_cast<int>(m_entries.size());
  if (count == 0) return -1;
  // Both sides are cut to the same length, so a long address still matches the shortened copy that
  // came back from a page file.
  const std::string_view wanted = text.substr(0, kMaxEntryChars);
  // With three entries and start 1 the order tried is 2, 0, 1, so the start entry itself comes
  // last. A start outside -1 to count - 1 begins at 0.
  const int first = (start < -1 || start >= count) ? 0 : start + 1;
  for (int n = 0; n < count; ++n) {
    const int i = (first + n) % count;
    if (std::string_view(m_entries[i]).substr(0, kMaxEntryChars) == wanted) return i;
  }
  return -1;
}

bool CBrowserHistory::InsertUnlessListed(std::string_view listed, std::string_view inserted) {
  if (FindInHistory(-1, listed) >= 0 || FindInHistory(-1, SlashToggled(listed)) >= 0) return false;
  // The list has no upper limit here; Saved() takes just the first ten.
  m_entries.insert(m_entries.begin(), std::string(inserted));
  return true;
}

std::string CBrowserHistory::GetHistoryEntry(int index) const {
  if (index < 0 || index >= static_cast<int>(m_entries.size())) return kBlankPage;
  return m_entries[index];
}

std::vector<std::string> CBrowserHistory::Saved() const {
  std::vector<std::string> out(kSavedEntries);
  for (size_t i = 0; i < out.size() && i < m_entries.size(); ++i) out[i] = m_entries[i].substr(0, kMaxEntryChars);
  return out;
}

void CBrowserHistory::Restore(const std::vector<std::string>& saved) {
  // Entries are appended, so a box that is not empty would keep its old ones in front.
  for (const std::string& entry : saved)
    if (!entry.empty()) m_entries.push_back(entry);
}

void SerializeBrowserHistory(CArchive& ar, std::vector<std::string>& saved) {
  if (ar.IsStoring()) {
    // ReadString is called a fixed ten times on loading, so exactly ten strings have to be
    // written. The resize acts on the caller's vector.
    saved.resize(CBrowserHistory::kSavedEntries);
    for (const std::string& entry : saved) ar.WriteString(entry);
    return;
  }
  saved.clear();
  for (int i = 0; i < CBrowserHistory::kSavedEntries; ++i) saved.push_back(ar.ReadString());
}

// ---------------------------------------------------------------- home pages

std::string CBrowserHomePages::ForLanguage(int language) {
  const char* key = kEnglishKey;
  const char* def = kEnglishDefault;
  if (language == 2) {
    key = kTraditionalKey;
    def = kTraditionalDefault;
  } else if (language == 3) {
    key = kSimplifiedKey;
    def = kSimplifiedDefault;
  }
  std::string page = GetRegistry().GetString(kSection, key, def);
  // Checked after the read, because a stored value that is present but unusable would otherwise
  // hide the default.
  return IsNavigableAddress(page) ? page : std::string(def);
}

// ---------------------------------------------------------------- favourites

fs::path CFavorites::DefaultFolder() { return GetProgramFolder() / "Favorites"; }

std::string CFavorites::AddressAt(int index) const {
  if (index < 0 || index >= static_cast<int>(m_addresses.size())) return {};
  return m_addresses[index];
}

std::string CFavorites::ReadShortcutAddress(const fs::path& file) {
  CProfileFile profile;
  if (!profile.Load(file)) return {};
  std::string address = profile.GetString("InternetShortcut", "URL", "");
  if (address.size() > kMaxAddressBytes) address.resize(kMaxAddressBytes);
  return address;
}

// Numbers this folder's shortcuts first and then those of each subfolder, depth first. From 0, two
// shortcuts get 0 and 1, a subfolder with three gets 2 to 4, and 5 is returned.
int CFavorites::BuildFavoritesMenu(const fs::path& folder, int first, CFavoriteMenu& menu, int depth) {
  int next = first;
  std::error_code ec;
  std::vector<std::pair<std::string, fs::path>> files;
  std::vector<std::pair<std::string, fs::path>> folders;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Hidden names are left out, as are files that are not plain files.
    if (name.empty() || name.front() == '.') continue;
    // A separate error code: an entry whose type can't be read is skipped, while an error in ec
    // ends the loop.
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      folders.emplace_back(name, it->path());
    } else if (it->is_regular_file(typeError) && name.size() > 4 && name.ends_with(".url")) {
      files.emplace_back(name.substr(0, name.size() - 4), it->path());
    }
  }
  // Shortcuts sorted by their text, keeping the order found among equals.
  std::stable_sort(files.begin(), files.end(),
                   [](const auto& a, const auto& b) { return LessNoCase(a.first, b.first); });
  for (const auto& [text, path] : files) {
    // The table is shared by all levels of the recursion, and a menu index must equal the position
    // in it.
    if (static_cast<int>(m_addresses.size()) <= next) m_addresses.resize(next + 1);
    m_addresses[next] = ReadShortcutAddress(path);
    menu.shortcuts.push_back({text, next});
    ++next;
  }
  // Depths 0 to 15 are read. The limit also ends the recursion when a link leads back to a folder
  // above.
  if (depth + 1 >= kMaxDepth) return next;
  for (const auto& folder : folders) {
    CFavoriteMenu sub;
    const int after = BuildFavoritesMenu(folder.second, next, sub, depth + 1);
    if (after == next) continue;  // no shortcut at any depth
    next = after;
    const std::string& name = folder.first;
    // Inserts before the first folder that sorts later, so names differing only in case stay in
    // the order found.
    auto at = std::find_if(menu.folders.begin(), menu.folders.end(),
                           [&](const CFavoriteMenu::Folder& f) { return LessNoCase(name, f.name); });
    menu.folders.insert(at, {name, std::move(sub)});
  }
  return next;
}

std::string CFavorites::CheckName(std::string_view name) {
  const std::string_view trimmed = Trim(name);
  if (trimmed.empty() || trimmed.size() > kMaxNameBytes || trimmed.front() == '.') return {};
  // Separators and the colon are refused so that the name stays a single file name and can't turn
  // into a path.
  for (char c : trimmed)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':') return {};
  return std::string(trimmed);
}

bool CFavorites::AddFavorite(const fs::path& folder, std::string_view name, std::string_view address,
                             std::string* error) {
  const std::string checked = CheckName(name);
  if (checked.empty()) {
    if (error) *error = "The name can't be used for a favorite.";
    return false;
  }
  if (!IsNavigableAddress(address)) {
    if (error) *error = "Only web pages can be added to the favorites.";
    return false;
  }
  std::error_code ec;
  fs::create_directories(folder, ec);
  const auto path = ResolveBareName(folder, checked + ".url");
  if (!path) {
    if (error) *error = "The name can't be used for a favorite.";
    return false;
  }
  // IsNavigableAddress has refused line breaks in the address, so it can't add further lines to
  // the file.
  const std::string bytes = "[InternetShortcut]\r\nURL=" + std::string(address) + "\r\n";
  return AtomicWriteFile(*path, bytes, error);
}
