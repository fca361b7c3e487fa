/*
 * Owns the entries in list order and moves them between memory and one text file. LoadSave
 * resolves the file name, then either builds the whole text with SaveText before writing it, or
 * reads the whole file before LoadText lets each new entry take its own body. Loading and built-in
 * entries both append without looking for equal names, so the earlier of two namesakes is the one
 * a lookup finds.
 */
#include "link/connect/named_entry_list.h"

#include <optional>

#include "link/connect/entry_text_file.h"
#include "link/connect/text_splitter.h"
#include "platform/files.h"

// ---- the list base ----

CNamedEntry* CNamedEntryList::FindEntry(std::string_view name) const {
  for (const auto& e : m_entries)
    if (EqualNoCase(e->GetName(), name)) return e.get();
  return nullptr;
}

CNamedEntry* CNamedEntryList::GetEntry(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_entries[static_cast<size_t>(index)].get();
}

std::string CNamedEntryList::SaveText() {
  m_strError.clear();
  CEntryTextFile file;
  for (const auto& e : m_entries) {
    file.WriteLine("[" + e->GetName() + "]");
    if (!e->ReadWriteText(file, e->GetName(), true)) m_strError += e->GetSaveStatus();
  }
  return file.GetBytes();
}

void CNamedEntryList::LoadText(std::string bytes) {
  CEntryTextFile file(std::move(bytes));
  std::string line;
  while (file.ReadLine(line)) {
    if (line.empty() || line[0] != '[') continue;
    // The name is the line without its first and last character.
    const std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
    // The entry reads on from the same reader, so the loop resumes where the entry stopped. Its
    // answer is not looked at: the entry is appended either way.
    std::unique_ptr<CNamedEntry> entry = NewEntry();
    entry->ReadWriteText(file, name, false);
    m_entries.push_back(std::move(entry));
  }
}

bool CNamedEntryList::LoadSave(const std::string& fileName, bool save) {
  m_strError.clear();
  const std::optional<std::filesystem::path> path = ProgramFile(fileName);
  if (!path) {
    m_strError = "\"" + fileName + "\" is not a file name of the program folder";
    return false;
  }
  if (save) {
    const std::string bytes = SaveText();
    const std::string secrets = m_strError;
    std::string error;
    // A failed write puts its own message in place of the password messages gathered by SaveText.
    if (!AtomicWriteFile(*path, bytes, &error)) {
      m_strError = "Cannot write " + path->string() + ": " + error;
      return false;
    }
    m_strError = secrets;
    return secrets.empty();
  }
  ReadStatus status = ReadStatus::kOk;
  std::optional<std::string> bytes = ReadFileBounded(*path, CEntryTextFile::kMaxFileBytes, &status);
  if (!bytes) {
    m_strError = "Cannot open " + path->string() +
                 (status == ReadStatus::kNotFound   ? ": no such file"
                  : status == ReadStatus::kTooLarge ? ": the file is too large"
                                                    : ": the file cannot be read");
    return false;
  }
  LoadText(std::move(*bytes));
  return true;
}

// ---- built-in entries ----

namespace {

std::unique_ptr<CDialScript> MakeScript(const char* name, std::initializer_list<const char*> lines) {
  auto script = std::make_unique<CDialScript>(name);
  for (const char* line : lines) script->AddAction(std::string_view(line));
  return script;
}

}  // namespace

// Variable 0 and the SENDDATA after it make up one command, "AT&F&D2" and a carriage return. No
// action waits for an answer, so the script reaches ONLINE after its two delays of 2000 ms
// whatever the modem says.
void CModemScriptList::LoadDefaults() {
  auto modem = MakeScript("Standard Modem",
                          {"SENDDATA AT\r", "DELAY 2000", "SENDVARIABLE 0", "SENDDATA \r", "DELAY 2000", "ONLINE OK"});
  modem->SetVariable(0, "AT&F&D2");
  AddEntry(std::move(modem));
}

void CDialScriptList::LoadDefaults() {
  AddEntry(MakeScript("TCP/IP connect to Larkspire", {"ONLINE Connected OK"}));
  // Variable 0 follows ATDT as the number and starts empty here. A failure answer or 60000 ms
  // without a connection jumps to phone0failed, which stands behind ONLINE so that a good call
  // ends before ABORT.
  AddEntry(MakeScript("Async dial-up to Larkspire", {"SENDDATA ATDT", "SENDVARIABLE 0", "SENDDATA \r", "DELAY 2000",
                                                     "HAYESCONNECTION 60000 phone0failed", "ONLINE Connected OK",
                                                     "LABEL phone0failed", "ABORT All numbers failed"}));
}

void CLoginScriptList::LoadDefaults() {
  // The empty line holds a place: while waiting, the engine also watches for a WAITFOR three
  // actions on, here 0 + 3, "Subscriber". Without it that prompt would stand at 2, and a peer that
  // skips "SELECT:" would run into the time-out.
  AddEntry(MakeScript("TCP/IP login to Larkspire",
                      {"WAITFOR SELECT: 3000 __Larkspire_noselect", "SENDDATA LSTP\r", "", "WAITFOR Subscriber 3000 ",
                       "ONLINE Connected OK", "LABEL __Larkspire_noselect", "ABORT No 0",
                       "LABEL __Larkspire_nopasswordprompt", "ABORT No 0"}));
  // The same spacing holds here, from action 1 to action 4, with DELAY 3000 as one of the steps
  // between.
  AddEntry(MakeScript("ASYNC login to Larkspire",
                      {"DELAY 2000", "WAITFOR SELECT: 15000 __Larkspire_noselect", "SENDDATA LSTP\r", "DELAY 3000",
                       "WAITFOR Subscriber: 15000 __Larkspire_nopasswordprompt", "DELAY 15000",
                       "ONLINE Connected to Larkspire via ASYNC", "LABEL __Larkspire_noselect", "ABORT No 0",
                       "LABEL __Larkspire_nopasswordprompt", "ABORT No 0"}));
}

void CProfileList::LoadDefaults() {
  struct Row {
    const char* name;
    const char* portType;
    const char* buffer;
    const char* modemType;
  };
  // The port types must be words CreatePortByType knows, or no port is made.
  static constexpr Row kRows[] = {
      {"TCP/IP Dial-up WinSock", "Socket", "262144", "None"},
      {"Async over COM", "Async", "65536", "Hayes"},
      {"Direct", "Async", "65536", "Hayes"},
  };
  for (const Row& row : kRows) {
    auto p = std::make_unique<CConnectionProfile>();
    p->SetName(row.name);
    p->m_strPortType = row.portType;
    p->m_strPortReceiveBuffer = row.buffer;
    p->m_strPortTransmitBuffer = row.buffer;
    p->m_strModemType = row.modemType;
    p->m_strSessionEnabled = "True";
    p->m_strNetworkEnable = "True";
    p->m_strLinkOpen = "Demand";
    AddEntry(std::move(p));
  }
}
