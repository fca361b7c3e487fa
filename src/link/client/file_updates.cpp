/*
 * Keeps the program folder's files up to date from the server's offers and stores what it sends.
 * OnFileUpdate compares an offer with the local file and may ask for a download; OnBOD opens a
 * temporary file for it, OnDDT appends the blocks, and OnEOD closes the file, moves it into place
 * and triggers the matching reload. Server names pass through LocalNameOf before they are used on
 * disk, and CFolderFiles resolves them folder by folder. A new main program takes a separate path:
 * its signature is checked and it is left for the launcher. Requests made by views are matched by
 * request id.
 */
#include "link/client/file_updates.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "link/client/client_shell.h"
#include "link/client/quote_client.h"
#include "platform/files.h"
#include "platform/hex_text.h"
#include "platform/log.h"
#include "platform/trim.h"
#include "settings/app_settings.h"

namespace fileupdates {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

// Closes a descriptor when it goes out of scope.
struct CFd {
  int fd = -1;
  explicit CFd(int f) : fd(f) {}
  ~CFd() {
    if (fd >= 0) ::close(fd);
  }
  CFd(const CFd&) = delete;
  CFd& operator=(const CFd&) = delete;
};

}  // namespace

std::string ServerProgramName() { return std::string(kProgramFolderPrefix) + std::string(kServerProgramLeaf); }

// Turns a server name into a path that stays below the folder, or refuses it. data\a.txt becomes
// data/a.txt, while "/a", "a//b", "../a" and "c:a" give nullopt.
std::optional<std::string> SafeRelativeName(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  if (out.empty() || out.front() == '/' || out.size() > 1024) return std::nullopt;
  if (out.find(':') != std::string::npos) return std::nullopt;  // drives and streams
  for (unsigned char c : out)
    if (c < 0x20 || c == 0x7F) return std::nullopt;
  size_t pos = 0;
  // The test is <= so that a trailing slash is caught: for "a/" the second round starts at pos 2,
  // equal to the size, finds an empty part and refuses the name.
  while (pos <= out.size()) {
    size_t end = out.find('/', pos);
    if (end == std::string::npos) end = out.size();
    const std::string_view part = std::string_view(out).substr(pos, end - pos);
    if (part.empty() || part == "." || part == ".." || part.size() > 255) return std::nullopt;
    pos = end + 1;
  }
  return out;
}

std::optional<std::string> LocalNameOf(std::string_view serverName) {
  if (serverName == ServerProgramName()) return std::string(kProgramName);
  // The prefix is looked for anywhere in the name, and what stands before it is dropped together
  // with it. A name without the prefix is taken whole.
  const size_t at = serverName.find(kProgramFolderPrefix);
  auto local =
      SafeRelativeName(at != std::string_view::npos ? serverName.substr(at + kProgramFolderPrefix.size()) : serverName);
  // A plain download under such a name would be swapped in or started by
  // the launcher without any signature check.
  if (local && *local != kProgramName && programfiles::IsProgramFileName(*local)) return std::nullopt;
  return local;
}

// The tests run from the particular to the general: lssymbols.hkse and lssymbols.menu must be
// matched before the "lssymbols." prefix, which would otherwise take them as plain symbol name
// files.
EReload ReloadFor(std::string_view n) {
  if (n == "broker_c.txt" || n == "broker_e.txt") return EReload::kBrokerTable;
  if (n == "UpdatePagelist.txt") return EReload::kPageListUpdates;
  if (n == "lssymbols.hkse") return EReload::kSymbolNameList;
  if (n == "newsgroupname.txt") return EReload::kNewsGroupNames;
  if (n == "timetable.conf") return EReload::kTimetable;
  if (EqualNoCase(n, "lssymbols.menu")) return EReload::kSymbolMenu;
  if (StartsWithNoCase(n, "lssymbols.")) return EReload::kSymbolNameFile;
  if (EqualNoCase(n, "MonitorDBItem.cfg")) return EReload::kMonitorDBItems;
  return EReload::kNone;
}

// Collects the lower-cased keys of the [Main] section, which ends at the next line starting with
// '['. With "HKSE=1" and "Abc = 2" in it the result is just "abc", as HKSE is one of the keys left
// out.
std::vector<std::string> SymbolMenuKeys(std::string_view text) {
  std::vector<std::string> keys;
  CLineReader reader(text, 4096);
  std::string line;
  bool inMain = false;
  std::string key;  // a line without '=' keeps the key of the line before
  for (CLineReader::Status s; (s = reader.Next(line)) != CLineReader::kEnd;) {
    if (s == CLineReader::kTooLong) continue;
    const std::string_view t = Trim(line);
    if (!inMain) {
      inMain = EqualNoCase(t, "[Main]");
      continue;
    }
    if (t.empty() || t.front() == '#') continue;
    if (t.front() == '[') break;
    const size_t eq = t.find('=');
    if (eq != std::string_view::npos) key.assign(TrimRight(t.substr(0, eq)));
    if (key.empty()) continue;
    if (EqualNoCase(key, "HKSE") || EqualNoCase(key, "TWSE") || EqualNoCase(key, "KLSE") || EqualNoCase(key, "SNSE"))
      continue;
    keys.push_back(Lower(key));
  }
  return keys;
}

std::string NewProgramPromptText(uint32_t size) {
  // The estimate reckons 2000 bytes a second in whole seconds: 1,000,000 bytes show as 500s, and
  // fewer than 2000 as 0s.
  return "  We have a New Program        Time:  " + std::to_string(size / 2000) +
         "s        Would You like to download it?  ";
}

// Expects the signed content first, then 64 raw signature bytes, then kSignatureMarker at the very
// end. On false, why holds a text for the log; on true it is left unchanged. An empty key refuses
// the file, so a missing setting cannot let a program through.
bool VerifyProgramSignature(std::string_view fileBytes, std::string_view publicKeyHex, std::string& why) {
  const std::string_view keyText = Trim(publicKeyHex);
  if (keyText.empty()) {
    why = "no signing key is configured";
    return false;
  }
  unsigned char key[32];
  if (keyText.size() != 64) {
    why = "the signing key is not 64 hex digits";
    return false;
  }
  for (size_t i = 0; i < 32; ++i) {
    const int hi = HexDigitValue(keyText[2 * i]), lo = HexDigitValue(keyText[2 * i + 1]);
    if (hi < 0 || lo < 0) {
      why = "the signing key is not 64 hex digits";
      return false;
    }
    key[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  constexpr size_t kSig = 64;
  // The size is tested first; on a shorter file the subtractions here and below would wrap around.
  if (fileBytes.size() < kSig + kSignatureMarker.size() ||
      fileBytes.substr(fileBytes.size() - kSignatureMarker.size()) != kSignatureMarker) {
    why = "the file carries no signature";
    return false;
  }
  const size_t signedLength = fileBytes.size() - kSig - kSignatureMarker.size();
  const auto* sig = reinterpret_cast<const unsigned char*>(fileBytes.data() + signedLength);
  EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key, sizeof key);
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Ed25519 hashes internally, so no digest is named and the content goes in with one call.
  // Comparing with 1 matters, because OpenSSL can also report errors as negative values, which
  // would count as true.
  bool ok =
      pkey && ctx && EVP_DigestVerifyInit(ctx, nullptr, nullptr, nullptr, pkey) == 1 &&
      EVP_DigestVerify(ctx, sig, kSig, reinterpret_cast<const unsigned char*>(fileBytes.data()), signedLength) == 1;
  EVP_MD_CTX_free(ctx);
  EVP_PKEY_free(pkey);
  if (!ok) why = "the signature does not verify";
  return ok;
}

// ---- CFolderFiles ----

int CFolderFiles::OpenParent(const std::string& name, bool create, std::string& leaf) const {
  // Walks to the folder that holds the file and returns its descriptor, which the caller must
  // close, with the last name part in leaf. For "a/b/c.txt" it opens a, then b inside it, and sets
  // leaf to "c.txt". On failure it returns -1 and leaves leaf alone.
  const auto safe = SafeRelativeName(name);
  if (!safe) return -1;
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(m_folder, ec);
  }
  int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return -1;
  size_t pos = 0;
  for (;;) {
    const size_t slash = safe->find('/', pos);
    if (slash == std::string::npos) break;
    const std::string part = safe->substr(pos, slash - pos);
    if (create) ::mkdirat(dir, part.c_str(), 0755);  // exists already: the open below decides
    // Opening each folder relative to the previous descriptor with O_NOFOLLOW makes a symbolic
    // link below the root folder fail, even one put there while the walk runs.
    const int next = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(dir);
    if (next < 0) return -1;
    dir = next;
    pos = slash + 1;
  }
  leaf = safe->substr(pos);
  return dir;
}

// Gives the caller an open descriptor to own, or -1. An existing file is cut to zero length, and
// O_NOFOLLOW refuses a symbolic link as the last part.
int CFolderFiles::CreateEmpty(const std::string& name) const {
  std::string leaf;
  CFd dir(OpenParent(name, true, leaf));
  if (dir.fd < 0) return -1;
  return ::openat(dir.fd, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool CFolderFiles::Exists(const std::string& name) const {
  std::string leaf;
  CFd dir(OpenParent(name, false, leaf));
  struct stat st {};
  return dir.fd >= 0 && ::fstatat(dir.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::optional<std::time_t> CFolderFiles::ModifiedTime(const std::string& name) const {
  std::string leaf;
  CFd dir(OpenParent(name, false, leaf));
  struct stat st {};
  if (dir.fd < 0 || ::fstatat(dir.fd, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return st.st_mtime;
}

bool CFolderFiles::SetModifiedTime(const std::string& name, std::time_t when) const {
  std::string leaf;
  CFd dir(OpenParent(name, false, leaf));
  if (dir.fd < 0) return false;
  struct timespec times[2];
  times[0].tv_sec = when;
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::utimensat(dir.fd, leaf.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool CFolderFiles::Remove(const std::string& name) const {
  std::string leaf;
  CFd dir(OpenParent(name, false, leaf));
  return dir.fd >= 0 && ::unlinkat(dir.fd, leaf.c_str(), 0) == 0;
}

// The rename replaces an existing target in one step, so a reader opens either the old file or the
// new one. The target's folders are made when missing.
bool CFolderFiles::RenameOver(const std::string& from, const std::string& to) const {
  std::string leafFrom, leafTo;
  CFd dirFrom(OpenParent(from, false, leafFrom));
  CFd dirTo(OpenParent(to, true, leafTo));
  return dirFrom.fd >= 0 && dirTo.fd >= 0 && ::renameat(dirFrom.fd, leafFrom.c_str(), dirTo.fd, leafTo.c_str()) == 0;
}

// Works as RenameOver does, but the kernel itself refuses when the target exists, leaving no gap
// between a check and the rename.
bool CFolderFiles::RenameNoReplace(const std::string& from, const std::string& to) const {
  std::string leafFrom, leafTo;
  CFd dirFrom(OpenParent(from, false, leafFrom));
  CFd dirTo(OpenParent(to, true, leafTo));
  return dirFrom.fd >= 0 && dirTo.fd >= 0 &&
         ::renameat2(dirFrom.fd, leafFrom.c_str(), dirTo.fd, leafTo.c_str(), RENAME_NOREPLACE) == 0;
}

std::optional<std::string> CFolderFiles::Read(const std::string& name, size_t maxBytes) const {
  std::string leaf;
  CFd dir(OpenParent(name, false, leaf));
  if (dir.fd < 0) return std::nullopt;
  // O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file test below then
  // rejects.
  CFd fd(::openat(dir.fd, leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (fd.fd < 0 || ::fstat(fd.fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > maxBytes)
    return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.fd, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    // Checked again while reading, since the file may grow after fstat.
    if (data.size() > maxBytes) return std::nullopt;
  }
  return data;
}

}  // namespace fileupdates

// ---- CFileTransfer ----

CFileTransfer::~CFileTransfer() { Close(); }

// Writes until the whole block is taken, as write may accept just a part of it. After false, some
// of the block may already be in the file.
bool CFileTransfer::Append(std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(m_fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool CFileTransfer::Close() {
  if (m_fd < 0) return true;
  // close can report a write error that came late, so OnEOD discards the file when this is false.
  // Setting m_fd to -1 makes a second call, such as the destructor's, do nothing.
  const bool ok = ::close(m_fd) == 0;
  m_fd = -1;
  return ok;
}

namespace {
CFileReloadHooks g_noReloads;
CFileReloadHooks* g_reloads = nullptr;
}  // namespace

CFileReloadHooks& GetFileReloadHooks() { return g_reloads ? *g_reloads : g_noReloads; }
void SetFileReloadHooks(CFileReloadHooks* hooks) { g_reloads = hooks; }

// ---- the quote client's handlers ----

using namespace fileupdates;

namespace {

CFolderFiles ProgramFiles() { return CFolderFiles(GetProgramFolder()); }

// The launcher knows a program's download in progress by the same name.
std::string PartName(const std::string& local) { return programfiles::LeftoverName(local); }

}  // namespace

void CQuoteClient::RequestFileInfo(const std::string& name, CFileWaiter* view) {
  const std::string_view trimmed = Trim(name);
  if (trimmed.empty()) return;
  const uint16_t id = NextRequestId();
  // Registered before sending, so that the answer finds its waiter in OnFileUpdate. The map holds
  // a bare pointer: a view that goes away must call CancelFileWaits first.
  m_fileInfoWaiters[id] = view;
  SendRFV(id, std::string(trimmed));
}

void CQuoteClient::RequestFile(const std::string& name, CFileWaiter* view) {
  const std::string_view trimmed = Trim(name);
  if (trimmed.empty()) return;
  const uint16_t id = NextRequestId();
  m_fileWaiters[id] = view;
  SendRDL(id, std::string(trimmed), 0);
}

void CQuoteClient::CancelFileWaits(const CFileWaiter* view) {
  // The entries stay, emptied: a late answer is then taken and dropped
  // instead of being mistaken for one of the program's own requests.
  for (auto* waiters : {&m_fileInfoWaiters, &m_fileWaiters})
    for (auto& [id, waiter] : *waiters)
      if (waiter == view) waiter = nullptr;
}

namespace {

// The time an offer is compared with. The main program's file is the one in
// the program folder; without one (a system-wide install that took no update
// yet) the terminal running now stands for it, so that an offer no newer than
// the installed terminal is not fetched to no use.
std::optional<std::time_t> CurrentFileTime(const fileupdates::CFolderFiles& files, const std::string& local,
                                           bool program) {
  std::optional<std::time_t> modified = files.ModifiedTime(local);
  if (!modified && program) modified = programfiles::RunningProgramTime();
  return modified;
}

}  // namespace

// An id found among the waiters marks an answer for a view, and the handling ends there; the rest
// are treated as offers for the program folder.
void CQuoteClient::OnFileUpdate(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t requestId = r.U16();
  const std::string serverName(r.Field(99));
  const uint32_t timeStamp = r.U32();
  const uint32_t size = r.U32();
  if (r.Failed()) return;
  if (auto it = m_fileInfoWaiters.find(requestId); it != m_fileInfoWaiters.end()) {
    CFileWaiter* view = it->second;
    m_fileInfoWaiters.erase(it);
    if (view) view->OnPageData(serverName, timeStamp, size);
    return;
  }
  const auto local = LocalNameOf(serverName);
  if (!local) {
    WriteLog("File offer with an unsafe name ignored");
    return;
  }
  const bool program = *local == kProgramName;
  if (program && Trim(AppSettings().m_strUpdateSigningKey).empty()) {
    WriteLog("A new program is offered but no update signing key is configured; the update is refused");
    return;
  }
  const CFolderFiles files = ProgramFiles();
  const std::string part = PartName(*local);
  // A leftover temporary file means an earlier download did not get into place, so it is deleted
  // and the file is fetched again without comparing times.
  if (files.Exists(part)) {
    files.Remove(part);
  } else if (const auto modified = CurrentFileTime(files, *local, program); modified && *modified >= timeStamp) {
    // Current: the symbol lists it names are read now.
    const std::string lower = Lower(*local);
    if (lower == "lssymbols.menu")
      LoadSymbolMenu(*local);
    else if (lower != "lssymbols.list" && lower.rfind("lssymbols.", 0) == 0)
      GetFileReloadHooks().LoadSymbolNameFile(lower);
    return;
  } else if (program) {
    // Recorded before the prompt, since the answer carries no time stamp; AnswerNewProgram erases
    // it on a refusal and OnBOD takes it otherwise.
    m_offered[serverName] = timeStamp;
    GetLinkShell().ShowNewProgramPrompt(*local, size);
    return;
  }
  // Id 0 stands for the program's own requests, for which OnEOD calls no waiter.
  SendRDL(0, serverName, 0);
  m_offered[serverName] = timeStamp;
}

void CQuoteClient::AnswerNewProgram(const std::string& localName, bool accept) {
  // m_offered is keyed by the server's name, so the local program name is turned back into it.
  const std::string serverName = localName == kProgramName ? ServerProgramName() : localName;
  if (!accept) {
    m_offered.erase(serverName);
    return;
  }
  SendRDL(0, serverName, 0);
}

void CQuoteClient::OnBOD(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t requester = r.U16();
  const std::string serverName(r.Field(99));
  const uint16_t transferId = r.U16();
  if (r.Failed()) return;
  const auto local = LocalNameOf(serverName);
  if (!local) {
    WriteLog("Download with an unsafe name refused");
    return;
  }
  // Two such downloads would write to the same temporary file, whose name comes from the local
  // name.
  for (const auto& [id, transfer] : m_transfers) {
    if (transfer->m_strLocalName == *local) {
      WriteLog("A second download of a file already in transfer refused");
      return;
    }
  }
  // A server that reuses a transfer id ends the download that had it.
  m_transfers.erase(transferId);
  if (m_transfers.size() >= kMaxTransfers) {
    WriteLog("Download refused: too many downloads at once");
    return;
  }
  const int fd = ProgramFiles().CreateEmpty(PartName(*local));
  if (fd < 0) {
    WriteLog("Download refused: its temporary file cannot be made");
    return;
  }
  uint32_t offered = 0;
  // The stamp is used up here. 0 stays when no offer was recorded, and OnEOD then leaves the
  // file's time as it is.
  if (auto it = m_offered.find(serverName); it != m_offered.end()) {
    offered = it->second;
    m_offered.erase(it);
  }
  m_transfers[transferId] = std::make_unique<CFileTransfer>(transferId, *local, fd, offered, requester);
}

void CQuoteClient::OnDDT(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t transferId = r.U16();
  const uint16_t length = r.U16();
  // One character stands between the length and the data; it is read just to move past it.
  r.Char();
  const std::string_view data = r.Bytes(length);
  if (r.Failed()) return;
  auto it = m_transfers.find(transferId);
  if (it == m_transfers.end()) {
    SendRCD(transferId);
    return;
  }
  CFileTransfer& transfer = *it->second;
  transfer.m_cDigit = transfer.m_cDigit == '9' ? '0' : static_cast<char>(transfer.m_cDigit + 1);
  transfer.m_nWritten += data.size();
  // The block is counted before it is written, so one that passes the limit never reaches the
  // disk.
  const bool tooLarge = transfer.m_nWritten > kMaxDownloadSize;
  if (tooLarge || !transfer.Append(data)) {
    // A download that cannot be written is given up whole.
    WriteLog("Download of " + transfer.m_strLocalName + " abandoned: " +
             (tooLarge ? "it is larger than any file the program takes" : "its temporary file cannot be written"));
    // Copied first, because erasing the entry destroys transfer and closes its descriptor.
    const std::string part = PartName(transfer.m_strLocalName);
    m_transfers.erase(it);
    ProgramFiles().Remove(part);
    SendRCD(transferId);
  }
}

void CQuoteClient::OnEOD(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t transferId = r.U16();
  if (r.Failed()) return;
  auto it = m_transfers.find(transferId);
  if (it == m_transfers.end()) return;
  // Taken out of the map before the reload hooks and the view are called, so the id and the file
  // name are free again by then.
  std::unique_ptr<CFileTransfer> transfer = std::move(it->second);
  m_transfers.erase(it);
  const uint16_t requester = transfer->m_nRequester;
  const uint32_t offered = transfer->m_nOffered;
  const std::string local = transfer->m_strLocalName;
  const std::string part = PartName(local);
  const CFolderFiles files = ProgramFiles();
  const bool closed = transfer->Close();
  transfer.reset();
  if (!closed) {
    WriteLog("Download of " + local + " could not be completed; discarded");
    files.Remove(part);
    return;
  }
  // The offered time stamp, so the same offer at the next login is current.
  if (files.Exists(part) && offered != 0) files.SetModifiedTime(part, static_cast<std::time_t>(offered));
  if (local == kProgramName) {
    // The running program is never touched: a verified download waits for
    // the launcher under the name it looks for.
    std::string why;
    const auto bytes = files.Read(part, kMaxProgramSize);
    // The bytes are checked in memory from one read; none come back when the file is missing or
    // larger than kMaxProgramSize.
    if (!bytes || !VerifyProgramSignature(*bytes, AppSettings().m_strUpdateSigningKey, why)) {
      WriteLog("Program download refused: " + (bytes ? why : std::string("it cannot be read")));
      files.Remove(part);
    } else if (!files.RenameNoReplace(part, programfiles::NewVersionName(kProgramName))) {
      WriteLog("Program download kept aside: an earlier new program still waits for the launcher");
    }
  } else {
    if (!files.RenameOver(part, local)) {
      WriteLog("Download of " + local + " could not replace the file; the old file is kept");
      files.Remove(part);
    }
    CFileReloadHooks& hooks = GetFileReloadHooks();
    switch (ReloadFor(local)) {
      case EReload::kBrokerTable: hooks.ReloadBrokerTable(); break;
      case EReload::kPageListUpdates: hooks.ReadPageListUpdates(); break;
      case EReload::kSymbolNameList: hooks.LoadSymbolNameList(); break;
      case EReload::kNewsGroupNames: hooks.LoadNewsGroupNames("newsgroupname.txt"); break;
      case EReload::kTimetable: hooks.LoadTimetable(); break;
      case EReload::kSymbolMenu: LoadSymbolMenu("lssymbols.menu"); break;
      case EReload::kSymbolNameFile: hooks.LoadSymbolNameFile(local); break;
      case EReload::kMonitorDBItems: hooks.LoadMonitorDBItems(); break;
      case EReload::kNone: break;
    }
  }
  if (auto waiter = m_fileWaiters.find(requester); requester != 0 && waiter != m_fileWaiters.end()) {
    CFileWaiter* view = waiter->second;
    m_fileWaiters.erase(waiter);
    if (view) view->OnPageText(local);
  }
}

void CQuoteClient::LoadSymbolMenu(const std::string& name) {
  const auto text = ProgramFiles().Read(name, kMaxSymbolMenuSize);
  if (!text) return;
  // Each key asks after one file, "abc" after lssymbols.abc. With id 0 the answers reach
  // OnFileUpdate as offers, and a file that is absent or older than its offer is then fetched.
  for (const std::string& key : SymbolMenuKeys(*text)) SendRFV(0, "lssymbols." + key);
}
