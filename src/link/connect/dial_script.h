// Dial and login scripts: a named list of one-line actions with ten
// variables. The script engine runs them on a port; the connection
// controller fills their variables and picks them by name from the script
// lists; the settings pages edit them and keep them in "kvrmodem.ini",
// "kvrdial.ini" and "kvrnet.ini".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "link/connect/named_entry.h"

// Kinds of an action; the numbers are stored in the archive form.
enum ScriptActionKind : int32_t {
  kScriptNone = -1,  // an empty line or an unknown keyword: does nothing
  kScriptVariableDefine = 0,
  kScriptSendData = 1,
  kScriptSendVariable = 2,
  kScriptWaitFor = 3,
  kScriptHayesConnection = 4,
  kScriptHayesDial = 5,
  kScriptOnline = 6,
  kScriptAbort = 7,
  kScriptDelay = 8,
  kScriptLabel = 9,
  kScriptGoto = 10,
  kScriptCondition = 11,
};

class CProfileFile;

class CScriptAction : public CSerializable {
 public:
  // An action of no kind: empty texts, both numbers 0.
  CScriptAction() = default;
  explicit CScriptAction(std::string_view line) { Parse(line); }

  // Sets the action from one script line; never fails (missing arguments
  // leave texts empty and numbers 0).
  void Parse(std::string_view line);
  // The line form of the action ("" for an action of no kind).
  std::string Format() const;

  void SetSendData(const std::string& text);
  void SetSendVariable(int32_t index);
  void SetWaitFor(const std::string& text, int32_t timeoutMs, const std::string& label);
  void SetDelay(int32_t ms);

  int32_t GetKind() const { return m_nKind; }
  const std::string& GetText() const { return m_strText; }
  int32_t GetNumber1() const { return m_nNumber1; }
  int32_t GetNumber2() const { return m_nNumber2; }
  const std::string& GetLabel() const { return m_strLabel; }

  const char* GetArchiveClassName() const override { return "CScriptAction"; }
  // 32-bit version 1, 32-bit kind, then the fields of the kind.
  void Serialize(CArchive& ar) override;
  // The action as key "%d" (its index) of a private-profile section, in its
  // line form. Reading leaves an empty value as an action of no kind.
  bool ReadWriteIni(int index, const std::string& fileName, const std::string& section, bool save);

  bool operator==(const CScriptAction& other) const;

 private:
  friend class CDialScript;
  void Clear();
  // The INI form over a file the caller has loaded (and saves).
  void ReadWriteIni(int index, CProfileFile& ini, const std::string& section, bool save);

  int32_t m_nKind = kScriptNone;
  std::string m_strText;   // data to send, text to wait for, condition or abort word
  int32_t m_nNumber1 = 0;  // variable index, abort code or condition value
  int32_t m_nNumber2 = 0;  // time-out or delay in ms
  std::string m_strLabel;  // jump target
};

// Turns the escapes of sent data into their bytes: a backslash followed by
// "n", "r", "s" or "t" (either case) gives a line feed, carriage return,
// space or tab, a second backslash one backslash, any other character that
// character and the next two read as a decimal number (its low byte). An
// escape cut short by the end of the text uses the characters that are
// there (at most the end of the text); a backslash that ends the text is
// sent as it stands.
std::string DecodeScriptEscapes(std::string_view text);

class CDialScript : public CNamedEntry {
 public:
  static constexpr int kVariableCount = 10;
  // Most actions a script read from a file or archive may hold.
  static constexpr int kMaxActions = 1000;

  CDialScript() = default;
  explicit CDialScript(const std::string& name) { m_strName = name; }

  const char* GetArchiveClassName() const override { return "CDialScript"; }
  void Serialize(CArchive& ar) override;
  bool ReadWriteText(CEntryTextFile& file, const std::string& name, bool save) override;
  bool ReadWriteIni(const std::string& fileName, const std::string& section, bool save) override;

  // Index of the first LABEL action whose label equals `label` without
  // regard to case, or -1.
  int FindLabel(std::string_view label) const;

  int GetActionCount() const { return static_cast<int>(m_actions.size()); }
  // Null when no action stands at the index.
  const CScriptAction* GetAction(int index) const;
  CScriptAction* GetAction(int index);
  void AddAction(const CScriptAction& action) { m_actions.push_back(action); }
  // Parses the line and appends it.
  void AddAction(std::string_view line) { m_actions.emplace_back(line); }
  void RemoveAllActions() { m_actions.clear(); }
  const std::vector<CScriptAction>& GetActions() const { return m_actions; }

  const std::string& GetHelp() const { return m_strHelp; }
  void SetHelp(const std::string& help) { m_strHelp = help; }
  // Indices outside 0..9 read as empty and are not stored.
  const std::string& GetVariable(int index) const;
  void SetVariable(int index, const std::string& value);
  const std::string& GetVariablePrompt(int index) const;
  void SetVariablePrompt(int index, const std::string& prompt);
  const std::string& GetVariableHelp(int index) const;
  void SetVariableHelp(int index, const std::string& help);
  // A password variable's value is kept in the secret store, never in a
  // stored form, and its caption shows it masked.
  bool IsPassword(int index) const;
  void SetPassword(int index, bool password);

  // The key under which a password variable's value is kept in the secret
  // store.
  static std::string SecretKey(const std::string& scriptName, int index);

  bool operator==(const CDialScript& other) const;

 private:
  static bool ValidIndex(int index) { return index >= 0 && index < kVariableCount; }
  // After reading: a password variable read without a value takes the one
  // kept in the secret store (a plain value of an older file stays).
  void LoadSecrets(const std::array<bool, kVariableCount>& readPlain);
  // Before writing: puts the password values in the secret store; false
  // (with the save status set) when one could not be kept.
  bool StoreSecrets();
  // What a stored form writes as a variable's value: nothing for a password.
  std::string StoredValue(int index) const;

  std::string m_strHelp;
  std::array<std::string, kVariableCount> m_strVariable;
  std::array<std::string, kVariableCount> m_strVariablePrompt;
  std::array<std::string, kVariableCount> m_strVariableHelp;
  std::array<int32_t, kVariableCount> m_bPassword{};
  std::vector<CScriptAction> m_actions;
};
