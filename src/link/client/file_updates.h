// File updates: the reference files and the main program kept current from
// the quote server. An offer (class 116) of a file that is missing or older
// is asked for; the download (117 begin, 118 data, 119 end) is written to
// the name followed by "~" and put in place only when complete.
//
// Every name the server gives is resolved inside the program folder: '\'
// becomes '/', and absolute names, drives, ".." and empty components are
// refused. Files are opened component by component without following
// symbolic links, so a link planted in the folder cannot send a download
// elsewhere.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/program_files/program_files.h"

namespace fileupdates {

inline constexpr std::string_view kProgramFolderPrefix = "corvanti32\\";
// The server's name of the main program after its folder prefix.
inline constexpr std::string_view kServerProgramLeaf = "Cv32.exe";
// The main program's local name; a verified download of it waits for the
// launcher under programfiles::NewVersionName of it.
inline constexpr std::string_view kProgramName = programfiles::kMainProgram;
// Program files carry their signature at the end: the signed bytes, the
// 64-byte Ed25519 signature of them, then this 8-byte marker.
inline constexpr std::string_view kSignatureMarker = "CVSIGED1";
inline constexpr size_t kMaxProgramSize = 256u << 20;
inline constexpr size_t kMaxSymbolMenuSize = 1u << 20;
// Downloads at once, and the bytes one download may write: a server that
// goes past either cannot exhaust the program's files or the disk.
inline constexpr size_t kMaxTransfers = 64;
inline constexpr uint64_t kMaxDownloadSize = kMaxProgramSize;

// "corvanti32\Cv32.exe": the name the server offers the main program under.
std::string ServerProgramName();

// A relative name inside the program folder: '\' turned into '/', no
// leading '/', no drive ("x:"), no "." / ".." / empty component, no control
// character; nullopt otherwise.
std::optional<std::string> SafeRelativeName(std::string_view name);

// The local name of a server file name: the main program's is kProgramName,
// a name holding "corvanti32\" is the part after it, others stand as they
// are; then made safe (nullopt when refused). Every other name the launcher
// acts on (a waiting, kept or partial program, an edition, the launcher) is
// refused: only the main program's verified download may make one.
std::optional<std::string> LocalNameOf(std::string_view serverName);

// The table that reads a downloaded file.
enum class EReload {
  kNone,
  kBrokerTable,
  kPageListUpdates,
  kSymbolNameList,
  kNewsGroupNames,
  kTimetable,
  kSymbolMenu,
  kSymbolNameFile,
  kMonitorDBItems
};
EReload ReloadFor(std::string_view localName);

// The keys of a symbol menu's [Main] section that are asked for (every key
// but the four exchanges the login probes).
std::vector<std::string> SymbolMenuKeys(std::string_view text);

// The new-program prompt's text for a program of `size` bytes.
std::string NewProgramPromptText(uint32_t size);

// Checks the signature at the end of a program file against a hex Ed25519
// public key. False (with `why`) when no key is configured, the key is
// malformed, the file carries no signature or it does not verify.
bool VerifyProgramSignature(std::string_view fileBytes, std::string_view publicKeyHex, std::string& why);

// File operations inside one folder on safe relative names; none follows a
// symbolic link, none leaves the folder.
class CFolderFiles {
 public:
  explicit CFolderFiles(std::filesystem::path folder) : m_folder(std::move(folder)) {}

  // A new empty file for writing (an existing one is emptied); -1 on
  // failure. Missing sub-folders are made.
  int CreateEmpty(const std::string& name) const;
  bool Exists(const std::string& name) const;
  std::optional<std::time_t> ModifiedTime(const std::string& name) const;
  bool SetModifiedTime(const std::string& name, std::time_t when) const;
  bool Remove(const std::string& name) const;
  // Replaces `to` with `from` (same folder level rules for both).
  bool RenameOver(const std::string& from, const std::string& to) const;
  // Fails when `to` exists.
  bool RenameNoReplace(const std::string& from, const std::string& to) const;
  std::optional<std::string> Read(const std::string& name, size_t maxBytes) const;

 private:
  // The folder holding `name` (opened, no links followed) and the leaf.
  int OpenParent(const std::string& name, bool create, std::string& leaf) const;
  std::filesystem::path m_folder;
};

}  // namespace fileupdates

// A view waiting for a file's offer or for the file itself.
class CFileWaiter {
 public:
  virtual ~CFileWaiter() = default;
  virtual void OnPageData(const std::string& fileName, uint32_t timeStamp, uint32_t size) {
    (void)fileName;
    (void)timeStamp;
    (void)size;
  }
  virtual void OnPageText(const std::string& localName) { (void)localName; }
};

// The tables that read downloaded files; the application plugs in the
// reloads of its own tables.
class CFileReloadHooks {
 public:
  virtual ~CFileReloadHooks() = default;
  virtual void ReloadBrokerTable() {}
  virtual void ReadPageListUpdates() {}
  virtual void LoadSymbolNameList() {}
  virtual void LoadNewsGroupNames(const std::string& fileName) { (void)fileName; }
  virtual void LoadTimetable() {}
  // A "lssymbols." file, by its lower-case name.
  virtual void LoadSymbolNameFile(const std::string& lowerName) { (void)lowerName; }
  virtual void LoadMonitorDBItems() {}
};
// Borrowed; with none set the reloads do nothing.
CFileReloadHooks& GetFileReloadHooks();
void SetFileReloadHooks(CFileReloadHooks* hooks);

// One download in progress, from its begin record to its end record.
class CFileTransfer {
 public:
  CFileTransfer(uint16_t id, std::string localName, int fd, uint32_t offered, uint16_t requester)
      : m_nId(id), m_strLocalName(std::move(localName)), m_fd(fd), m_nOffered(offered), m_nRequester(requester) {}
  // Closes the file; the partial file stays on disk under its "~" name.
  ~CFileTransfer();
  CFileTransfer(const CFileTransfer&) = delete;
  CFileTransfer& operator=(const CFileTransfer&) = delete;

  // Appends the bytes; false on a write error.
  bool Append(std::string_view data);
  bool Close();

  uint16_t m_nId;
  std::string m_strLocalName;
  int m_fd;
  uint32_t m_nOffered;
  char m_cDigit = '0';
  uint16_t m_nRequester;
  uint64_t m_nWritten = 0;
};
