/*
 * Keeps the user's techniques and the built-in functions in two maps ordered by name, and carries
 * the techniques to and from one scrambled file. Initialize sets the path, registers the functions
 * and loads the file; edits then work on the maps, and Save writes the techniques back. A
 * technique that is removed or replaced moves to a holding map, so raw pointers to it stay valid
 * until CommitEdits frees it. Records are looked up by map key but edited by pointer, since a
 * record's own name may differ from its key.
 */
#include "formula/tech_library.h"

#include <algorithm>
#include <cctype>

#include "formula/tech_file.h"
#include "platform/files.h"
#include "platform/log.h"

namespace {

constexpr const char* kLibraryFileName = "technique.dat";

// The cast to unsigned char matters for Big5 or other high bytes: std::toupper is undefined for
// negative values other than EOF.
std::string UpperCopy(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

CTechnique::CTechnique(std::string name, std::string formula, std::string description, std::string group)
    : m_strName(std::move(name)),
      m_strGroup(std::move(group)),
      m_strFormula(std::move(formula)),
      m_strDescription(std::move(description)) {}

CTechFunction::CTechFunction(std::string name, std::string usage, std::string english, std::string chinese, int32_t id)
    : CTechnique(std::move(name), std::move(usage), "", ""),
      m_nId(id),
      m_strEnglish(std::move(english)),
      m_strChinese(std::move(chinese)) {}

CTechLibrary::~CTechLibrary() = default;

// The flag is cleared before Load, which may set it again, and m_users is emptied first because
// AddTechnique refuses names already present.
void CTechLibrary::Initialize(const std::string& directory) {
  m_users.clear();
  m_removed.clear();
  m_replacements.clear();
  m_replaced.clear();
  m_strPath = directory + kLibraryFileName;
  m_bKeepFile = false;
  RegisterFunctions();
  Load();
}

// The interpreter asks with names already in capitals: those are looked up
// without a copy.
template <class Map>
auto FindUpper(const Map& map, std::string_view name) {
  // Only a to z count as lower case here. The maps use std::less<>, so find takes the string_view
  // without building a std::string.
  const bool upper = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  const auto it = upper ? map.find(name) : map.find(UpperCopy(name));
  return it == map.end() ? nullptr : it->second.get();
}

CTechnique* CTechLibrary::FindTechnique(std::string_view name) const { return FindUpper(m_users, name); }

const CTechFunction* CTechLibrary::FindFunction(std::string_view name) const { return FindUpper(m_functions, name); }

void CTechLibrary::GetTechniqueNames(std::vector<std::string>& names) const {
  for (const auto& [name, t] : m_users) names.push_back(name);
}

void CTechLibrary::GetFunctionNames(std::vector<std::string>& names) const {
  for (const auto& [name, f] : m_functions) names.push_back(name);
}

std::vector<const CTechnique*> CTechLibrary::GetTechniques() const {
  std::vector<const CTechnique*> out;
  out.reserve(m_users.size());
  for (const auto& [name, t] : m_users) out.push_back(t.get());
  return out;
}

bool CTechLibrary::AddTechnique(std::unique_ptr<CTechnique>& technique) {
  if (!technique || m_users.count(technique->m_strName)) return false;
  // The key is copied out first, because the record's name can't be read through the pointer once
  // it has been moved from.
  std::string key = technique->m_strName;
  m_users.emplace(std::move(key), std::move(technique));
  return true;
}

bool CTechLibrary::RenameTechnique(CTechnique* technique, const std::string& name) {
  auto it = std::find_if(m_users.begin(), m_users.end(), [&](const auto& e) { return e.second.get() == technique; });
  if (it == m_users.end()) return false;
  // The key already matches, but the record's own name may have been edited, so it is set to agree
  // with the key.
  if (it->first == name) {
    technique->m_strName = name;
    return true;
  }
  // Checked before anything moves, so a refusal leaves the map as it was.
  if (IsNameTaken(name, technique)) return false;
  std::unique_ptr<CTechnique> owned = std::move(it->second);
  m_users.erase(it);
  owned->m_strName = name;
  m_users.emplace(name, std::move(owned));
  return true;
}

void CTechLibrary::RemoveTechnique(CTechnique* technique) {
  // Found by identity: a record renamed in the editor is still held under
  // its old name, and the entry under its new name may be another record.
  for (auto it = m_users.begin(); it != m_users.end(); ++it) {
    if (it->second.get() == technique) {
      m_removed[technique] = std::move(it->second);
      m_users.erase(it);
      return;
    }
  }
}

// Only the latest set of pairs can be queried, but m_replaced is not cleared here: records
// displaced by earlier calls live on until the commit.
void CTechLibrary::ApplyReplacements(const std::map<CTechnique*, CTechnique*>& replacements) {
  m_replacements.clear();
  for (const auto& [old, fresh] : replacements) {
    m_replacements[old] = fresh;
    // The old record goes out before the new one comes in. If both are named "MA", AddTechnique
    // would otherwise find the name held and refuse the new one.
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
      if (it->second.get() == old) {
        m_replaced[old] = std::move(it->second);
        m_users.erase(it);
        break;
      }
    }
    // Ownership of the raw pointer passes here, so the caller must not delete it. A refused
    // AddTechnique leaves `owned` filled for the fallback below.
    std::unique_ptr<CTechnique> owned(fresh);
    if (!AddTechnique(owned)) {
      // The name is held by another record: keep the new one alive until
      // the commit, as callers may still point at it.
      m_replaced[fresh] = std::move(owned);
    }
  }
}

CTechnique* CTechLibrary::GetReplacement(const CTechnique* old) const {
  const auto it = m_replacements.find(old);
  return it == m_replacements.end() ? nullptr : it->second;
}

bool CTechLibrary::IsRemoved(const CTechnique* technique) const { return m_removed.count(technique) != 0; }

// After this, pointers to removed or replaced records dangle, and GetReplacement and IsRemoved no
// longer know them.
void CTechLibrary::CommitEdits() {
  m_removed.clear();
  m_replacements.clear();
  m_replaced.clear();
  Save();
}

bool CTechLibrary::IsNameTaken(std::string_view name, const CTechnique* self) const {
  if (const auto f = m_functions.find(name); f != m_functions.end() && f->second.get() != self) return true;
  if (const auto u = m_users.find(name); u != m_users.end() && u->second.get() != self) return true;
  return false;
}

// Registering a name again destroys the former record, and pointers got from FindFunction to it go
// with it.
void CTechLibrary::AddFunction(int32_t id, const char* name, const char* usage, const char* english,
                               const char* chinese) {
  m_functions[name] = std::make_unique<CTechFunction>(name, usage, english, chinese, id);
}

bool CTechLibrary::Save(std::string* error) {
  std::string why;
  std::string bytes;
  bool ok = !m_strPath.empty() && BuildLibraryFile(GetTechniques(), bytes, &why);
  if (m_strPath.empty()) why = "no library path";
  // Tested last, so this reason overrides any earlier one and the write below is skipped.
  if (m_bKeepFile) {
    ok = false;
    why = "the damaged file could not be moved aside";
  }
  if (ok) {
    ScrambleFile(bytes);
    ok = AtomicWriteFile(m_strPath, bytes, &why);
  }
  if (!ok) {
    WriteLog("Formula library not saved (" + m_strPath + "): " + why);
    if (error) *error = why;
  }
  return ok;
}

void CTechLibrary::Load() {
  ReadStatus status = ReadStatus::kOk;
  std::string why;
  const std::optional<std::string> bytes = ReadFileBounded(m_strPath, kTechFileMaxBytes, &status, &why);
  // A missing file must return here: with no bytes it would otherwise count as damaged and be
  // moved aside.
  if (status == ReadStatus::kNotFound) return;
  std::vector<std::unique_ptr<CTechnique>> read;
  const ETechRead result = bytes ? ParseLibraryFile(*bytes, read) : ETechRead::kDamaged;
  // Of two records with one name the first stays.
  for (auto& t : read) AddTechnique(t);
  if (result == ETechRead::kOk) return;
  const char* what = result == ETechRead::kForeign ? "not a formula library" : "damaged";
  const std::optional<std::filesystem::path> aside = MoveAside(m_strPath);
  // While this is set, each Save fails; only another Initialize clears it.
  m_bKeepFile = !aside;
  WriteLog("Formula library " + m_strPath + " is " + what + (why.empty() ? "" : " (" + why + ")") + "; " +
           std::to_string(m_users.size()) + " techniques read; " +
           (aside ? "the file was moved to " + aside->string() : std::string("it could not be moved aside")));
}

CTechLibrary& GetTechLibrary() {
  static CTechLibrary library;
  return library;
}

void InitializeTechnique(const char* directory) {
  CScopedTimer timer("InitializeTechnique", 0);
  std::string dir = directory && *directory ? std::string(directory) : GetProgramFolder().string();
  // Initialize joins the directory and file name as they are: "data" becomes "data/technique.dat".
  if (!dir.empty() && dir.back() != '/') dir += '/';
  GetTechLibrary().Initialize(dir);
}

bool SaveTechniqueLibrary() { return GetTechLibrary().Save(); }
