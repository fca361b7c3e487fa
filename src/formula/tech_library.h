// The formula library: the user's techniques (named formulas with their
// parameters) and the built-in functions of the language, each under its
// name. One library serves the process (GetTechLibrary); tests may make
// their own and hand it to the formula runner.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One parameter of a technique.
struct CTechParameter {
  std::string m_strName;
  // The quoted text of the INPUT call that declared it; not kept in files.
  std::string m_strPrompt;
  double m_dMin = 0.0;
  double m_dMax = 0.0;
  double m_dDefault = 0.0;
};

// Where a technique is drawn: the price pane or a pane of its own.
inline constexpr int32_t kTechPlacementMain = 0;
inline constexpr int32_t kTechPlacementSecondary = 1;
// The constructor leaves the placement unset; whoever makes a record sets it.
inline constexpr int32_t kTechPlacementUnset = -1;

class CTechnique {
 public:
  CTechnique(std::string name, std::string formula, std::string description, std::string group);
  CTechnique(const CTechnique& other) = default;
  CTechnique& operator=(const CTechnique& other) = default;
  virtual ~CTechnique() = default;

  std::string GetName() const { return m_strName; }
  std::string GetGroup() const { return m_strGroup; }
  std::string GetFormula() const { return m_strFormula; }
  std::string GetPassword() const { return m_strPassword; }
  std::string GetDescription() const { return m_strDescription; }

  std::string m_strName;
  std::string m_strGroup;
  // Statements separated by CR LF.
  std::string m_strFormula;
  // Plain in memory, empty when not locked; scrambled only in files.
  std::string m_strPassword;
  std::string m_strDescription;
  int32_t m_nPlacement = kTechPlacementUnset;
  std::vector<CTechParameter> m_params;
};

// A built-in function: the name, its usage text (in the formula field), the
// two explanations and the number the interpreter dispatches on.
class CTechFunction : public CTechnique {
 public:
  CTechFunction(std::string name, std::string usage, std::string english, std::string chinese, int32_t id);
  ~CTechFunction() override = default;

  // The Big5 explanation when `chinese`, else the English one.
  std::string GetHelp(bool chinese) const { return chinese ? m_strChinese : m_strEnglish; }

  int32_t m_nId = 0;
  std::string m_strEnglish;
  std::string m_strChinese;
};

class CTechLibrary {
 public:
  CTechLibrary() = default;
  virtual ~CTechLibrary();
  CTechLibrary(const CTechLibrary&) = delete;
  CTechLibrary& operator=(const CTechLibrary&) = delete;

  // The file is `directory` followed by "technique.dat". Drops the user
  // techniques held so far, registers the built-in functions and loads the
  // file.
  void Initialize(const std::string& directory);

  // Look-ups upper-case the name first.
  CTechnique* FindTechnique(std::string_view name) const;
  const CTechFunction* FindFunction(std::string_view name) const;
  // Appends the names in ascending byte order.
  void GetTechniqueNames(std::vector<std::string>& names) const;
  void GetFunctionNames(std::vector<std::string>& names) const;
  size_t GetTechniqueCount() const { return m_users.size(); }
  size_t GetFunctionCount() const { return m_functions.size(); }

  // Takes the record under its name as it stands. False (the caller keeps
  // the record) when the name is present already.
  bool AddTechnique(std::unique_ptr<CTechnique>& technique);
  // Gives a record of the user map a new name and files it under that name,
  // so look-ups by the new name find it. False (nothing changed) when the
  // record is not in the map or another entry holds the name.
  bool RenameTechnique(CTechnique* technique, const std::string& name);
  // The record leaves the user map but stays alive until CommitEdits, as
  // studies may still point at it.
  void RemoveTechnique(CTechnique* technique);
  // Each old record leaves the user map (kept alive until CommitEdits); each
  // new one, handed over, takes its place under its own name.
  void ApplyReplacements(const std::map<CTechnique*, CTechnique*>& replacements);
  CTechnique* GetReplacement(const CTechnique* old) const;
  bool IsRemoved(const CTechnique* technique) const;
  // Frees the removed and replaced records and saves the file.
  void CommitEdits();
  // Whether another entry holds `name` (compared as given, no upper-casing).
  bool IsNameTaken(std::string_view name, const CTechnique* self) const;

  void RegisterFunctions();
  void AddFunction(int32_t id, const char* name, const char* usage, const char* english, const char* chinese);

  // Writes the user techniques to the file, scrambled, atomically. False
  // (the old file kept, the reason in `error` and the log) when a record
  // cannot be written as it is or the file cannot be replaced.
  bool Save(std::string* error = nullptr);
  // Reads the file into the user map. A missing file leaves no techniques;
  // a damaged or foreign one is moved aside (the records read before the
  // damage stay) so that the next save cannot write over it.
  void Load();

  const std::string& GetPath() const { return m_strPath; }
  void SetPath(std::string path) { m_strPath = std::move(path); }
  // Every user record in name order.
  std::vector<const CTechnique*> GetTechniques() const;

 private:
  std::map<std::string, std::unique_ptr<CTechnique>, std::less<>> m_users;
  std::map<std::string, std::unique_ptr<CTechFunction>, std::less<>> m_functions;
  // Records that left the user map but may still be in use, until the commit.
  std::map<const CTechnique*, std::unique_ptr<CTechnique>> m_removed;
  std::map<const CTechnique*, CTechnique*> m_replacements;
  std::map<const CTechnique*, std::unique_ptr<CTechnique>> m_replaced;
  std::string m_strPath;
  // Set when a damaged file could not be moved aside: saving would write
  // over it.
  bool m_bKeepFile = false;
};

// The process's library, made at first use.
CTechLibrary& GetTechLibrary();
// Fills the process's library from "technique.dat" in `directory` (with a
// trailing separator), or in the program folder when it is null or empty.
void InitializeTechnique(const char* directory);
// Saves the process's library at the program's end; a failure is logged
// and keeps the old file.
bool SaveTechniqueLibrary();
