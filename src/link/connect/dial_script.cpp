/*
 * Holds dial scripts: lists of actions such as sending, waiting and jumping to labels, together
 * with indexed variables, their prompts and help. An action converts between one line of text and
 * a kind with up to four fields, and a script reads or writes itself as entry text, as an INI
 * section or through an archive. In all three forms a password variable's value goes to the secret
 * store instead of the file. The script's name is part of the store's key, so it has to be set
 * before secrets are stored or loaded, and loading also needs the password flags first.
 */
#include "link/connect/dial_script.h"

#include <algorithm>
#include <optional>

#include "link/connect/entry_text_file.h"
#include "link/connect/text_splitter.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/profile.h"
#include "settings/secret_store.h"

namespace {

// Buffer the INI reader takes each value of a script through.
constexpr size_t kIniBuffer = 2048;

// Uses a splitter of its own, so taking a line apart in stages does not depend on what was taken
// from it before.
std::string TailOf(const std::string& text, char separator) {
  CTextSplitter s(text);
  return s.Tail(separator);
}

std::string HeadOf(const std::string& text, char separator) {
  CTextSplitter s(text);
  return s.Head(separator);
}

// "True" without regard to case.
bool IsTrue(std::string_view value) { return EqualNoCase(value, "True"); }

}  // namespace

// ---- CScriptAction ----

void CScriptAction::Clear() {
  // Every field is reset, not just the kind, because operator== compares fields the kind does not
  // use.
  m_nKind = kScriptNone;
  m_strText.clear();
  m_nNumber1 = 0;
  m_nNumber2 = 0;
  m_strLabel.clear();
}

// Takes the keyword without regard to case and splits the rest by kind: "WAITFOR OK 5000 retry"
// gives the text "OK", number 2 as 5000 and the label "retry". An unknown keyword leaves an action
// of no kind, and the line's text is not kept.
void CScriptAction::Parse(std::string_view lineText) {
  Clear();
  CTextSplitter line{std::string(lineText)};
  const std::string keyword = line.Head(' ');
  const std::string args = line.Tail(' ');
  if (EqualNoCase(keyword, "VARIABLEDEFINE")) {
    m_nKind = kScriptVariableDefine;
    m_nNumber1 = LeadingDecimal(args);
    // The rest of the line is the text, so it may contain spaces.
    m_strText = TailOf(args, ' ');
  } else if (EqualNoCase(keyword, "SENDDATA")) {
    m_nKind = kScriptSendData;
    m_strText = args;
  } else if (EqualNoCase(keyword, "SENDVARIABLE")) {
    m_nKind = kScriptSendVariable;
    m_nNumber1 = LeadingDecimal(args);
  } else if (EqualNoCase(keyword, "WAITFOR")) {
    m_nKind = kScriptWaitFor;
    // The text ends at the first space here, unlike that of SENDDATA, which takes the whole rest
    // of the line.
    m_strText = HeadOf(args, ' ');
    const std::string rest = TailOf(args, ' ');
    m_nNumber2 = LeadingDecimal(rest);
    m_strLabel = TailOf(rest, ' ');
  } else if (EqualNoCase(keyword, "HAYESCONNECTION")) {
    m_nKind = kScriptHayesConnection;
    m_nNumber2 = LeadingDecimal(args);
    m_strLabel = TailOf(args, ' ');
  } else if (EqualNoCase(keyword, "HAYESDIAL")) {
    m_nKind = kScriptHayesDial;
    m_strText = args;
  } else if (EqualNoCase(keyword, "ONLINE")) {
    m_nKind = kScriptOnline;
    m_strText = args;
  } else if (EqualNoCase(keyword, "ABORT")) {
    m_nKind = kScriptAbort;
    m_strText = HeadOf(args, ' ');
    m_nNumber1 = LeadingDecimal(TailOf(args, ' '));
  } else if (EqualNoCase(keyword, "DELAY")) {
    m_nKind = kScriptDelay;
    m_nNumber2 = LeadingDecimal(args);
  } else if (EqualNoCase(keyword, "LABEL")) {
    m_nKind = kScriptLabel;
    m_strLabel = args;
  } else if (EqualNoCase(keyword, "GOTO")) {
    m_nKind = kScriptGoto;
    m_strLabel = args;
  } else if (EqualNoCase(keyword, "CONDITION")) {
    m_nKind = kScriptCondition;
    m_strText = HeadOf(args, ' ');
    const std::string rest = TailOf(args, ' ');
    // Number 1 stands between the text and the label: "CONDITION X 2 done" gives "X", 2 and
    // "done".
    m_nNumber1 = LeadingDecimal(HeadOf(rest, ' '));
    m_strLabel = TailOf(rest, ' ');
  }
}

// The reverse of Parse, with the fields in the order Parse expects. A text followed by further
// fields, as in WAITFOR, ABORT and CONDITION, must hold no space to read back the same. No kind
// gives an empty string, which the callers have to allow for.
std::string CScriptAction::Format() const {
  const std::string n1 = std::to_string(m_nNumber1);
  const std::string n2 = std::to_string(m_nNumber2);
  switch (m_nKind) {
    case kScriptVariableDefine: return "VARIABLEDEFINE " + n1 + " " + m_strText;
    case kScriptSendData: return "SENDDATA " + m_strText;
    case kScriptSendVariable: return "SENDVARIABLE " + n1;
    case kScriptWaitFor: return "WAITFOR " + m_strText + " " + n2 + " " + m_strLabel;
    case kScriptHayesConnection: return "HAYESCONNECTION " + n2 + " " + m_strLabel;
    case kScriptHayesDial: return "HAYESDIAL " + m_strText;
    case kScriptOnline: return "ONLINE " + m_strText;
    case kScriptAbort: return "ABORT " + m_strText + " " + n1;
    case kScriptDelay: return "DELAY " + n2;
    case kScriptLabel: return "LABEL " + m_strLabel;
    case kScriptGoto: return "GOTO " + m_strLabel;
    case kScriptCondition: return "CONDITION " + m_strText + " " + n1 + " " + m_strLabel;
    default: return std::string();
  }
}

// The setters clear first so that nothing from an earlier kind remains; otherwise two actions
// doing the same could compare unequal.
void CScriptAction::SetSendData(const std::string& text) {
  Clear();
  m_nKind = kScriptSendData;
  m_strText = text;
}

void CScriptAction::SetSendVariable(int32_t index) {
  Clear();
  m_nKind = kScriptSendVariable;
  m_nNumber1 = index;
}

void CScriptAction::SetWaitFor(const std::string& text, int32_t timeoutMs, const std::string& label) {
  Clear();
  m_nKind = kScriptWaitFor;
  m_strText = text;
  m_nNumber2 = timeoutMs;
  m_strLabel = label;
}

void CScriptAction::SetDelay(int32_t ms) {
  Clear();
  m_nKind = kScriptDelay;
  m_nNumber2 = ms;
}

// Compares all five fields, and the texts by exact case, although keywords and labels are matched
// without regard to case elsewhere.
bool CScriptAction::operator==(const CScriptAction& other) const {
  return m_nKind == other.m_nKind && m_strText == other.m_strText && m_nNumber1 == other.m_nNumber1 &&
         m_nNumber2 == other.m_nNumber2 && m_strLabel == other.m_strLabel;
}

// Writes a version, the kind and then only the fields that kind uses. The reading half must take
// them in the same order, as nothing in the archive marks where a field begins.
void CScriptAction::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteInt(1);
    ar.WriteInt(m_nKind);
    switch (m_nKind) {
      case kScriptVariableDefine:
        ar.WriteInt(m_nNumber1);
        ar.WriteString(m_strText);
        break;
      case kScriptSendData:
      case kScriptHayesDial:
      case kScriptOnline: ar.WriteString(m_strText); break;
      case kScriptSendVariable: ar.WriteInt(m_nNumber1); break;
      case kScriptWaitFor:
        // The time-out and label stand twice in this form.
        ar.WriteString(m_strText);
        ar.WriteInt(m_nNumber2);
        ar.WriteString(m_strLabel);
        ar.WriteInt(m_nNumber2);
        ar.WriteString(m_strLabel);
        break;
      case kScriptHayesConnection:
        ar.WriteInt(m_nNumber2);
        ar.WriteString(m_strLabel);
        break;
      case kScriptAbort:
        ar.WriteString(m_strText);
        ar.WriteInt(m_nNumber1);
        break;
      case kScriptDelay: ar.WriteInt(m_nNumber2); break;
      case kScriptLabel:
      case kScriptGoto: ar.WriteString(m_strLabel); break;
      case kScriptCondition:
        // The number comes before the text here, the other way round from the CONDITION line.
        ar.WriteInt(m_nNumber1);
        ar.WriteString(m_strText);
        ar.WriteString(m_strLabel);
        break;
      default: break;
    }
    return;
  }
  // Reading fills a separate action, so an exception on the way leaves this one unchanged.
  CScriptAction a;
  ar.ReadInt();  // version
  a.m_nKind = ar.ReadInt();
  switch (a.m_nKind) {
    case kScriptVariableDefine:
      a.m_nNumber1 = ar.ReadInt();
      a.m_strText = ar.ReadString();
      break;
    case kScriptSendData:
    case kScriptHayesDial:
    case kScriptOnline: a.m_strText = ar.ReadString(); break;
    case kScriptSendVariable: a.m_nNumber1 = ar.ReadInt(); break;
    case kScriptWaitFor:
      a.m_strText = ar.ReadString();
      a.m_nNumber2 = ar.ReadInt();
      a.m_strLabel = ar.ReadString();
      // The second time-out and label replace the first pair. Both must be read, or the next
      // action would start in the middle of this one.
      a.m_nNumber2 = ar.ReadInt();
      a.m_strLabel = ar.ReadString();
      break;
    case kScriptHayesConnection:
      a.m_nNumber2 = ar.ReadInt();
      a.m_strLabel = ar.ReadString();
      break;
    case kScriptAbort:
      a.m_strText = ar.ReadString();
      a.m_nNumber1 = ar.ReadInt();
      break;
    case kScriptDelay: a.m_nNumber2 = ar.ReadInt(); break;
    case kScriptLabel:
    case kScriptGoto: a.m_strLabel = ar.ReadString(); break;
    case kScriptCondition:
      a.m_nNumber1 = ar.ReadInt();
      a.m_strText = ar.ReadString();
      a.m_strLabel = ar.ReadString();
      break;
    // A kind not listed has no fields, just as it was written, and is kept as the number read.
    default: break;
  }
  *this = std::move(a);
}

// The key is the action's index in decimal. ToEntryIniValue on saving and FromEntryIniValue on
// reading belong together, so a change to one side needs the other.
void CScriptAction::ReadWriteIni(int index, CProfileFile& ini, const std::string& section, bool save) {
  const std::string key = std::to_string(index);
  if (save) {
    ini.SetString(section, key, ToEntryIniValue(Format()));
    return;
  }
  // Needed for a missing or empty key, where Parse is not called: the action must then come out as
  // no kind, not keep its old content.
  Clear();
  std::optional<std::string> v = ini.Get(section, key);
  if (v && !v->empty()) Parse(FromEntryIniValue(std::move(*v), kIniBuffer));
}

// Loads the file even when saving, since only one key is changed and the rest has to be written
// back with it.
bool CScriptAction::ReadWriteIni(int index, const std::string& fileName, const std::string& section, bool save) {
  CProfileFile ini;
  if (!ini.Load(ResolveProfilePath(fileName))) return false;
  ReadWriteIni(index, ini, section, save);
  return save ? ini.Save() : true;
}

// ---- escapes ----

std::string DecodeScriptEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c != '\\') {
      out += c;
      ++i;
      continue;
    }
    // The switch below looks at the next character, so the end of the text must be handled first.
    if (i + 1 >= text.size()) {
      // Nothing follows: the backslash stands for itself.
      out += c;
      ++i;
      continue;
    }
    switch (text[i + 1]) {
      case 'n':
      case 'N':
        out += '\n';
        i += 2;
        continue;
      case 'r':
      case 'R':
        out += '\r';
        i += 2;
        continue;
      case 's':
      case 'S':
        out += ' ';
        i += 2;
        continue;
      case 't':
      case 'T':
        out += '\t';
        i += 2;
        continue;
      case '\\':
        out += '\\';
        i += 2;
        continue;
      default: break;
    }
    // A decimal code in the next three characters, or in as many as the
    // text still has.
    const size_t take = std::min<size_t>(3, text.size() - (i + 1));
    const int32_t code = AtoiC(text.substr(i + 1, take));
    // Only the low eight bits are kept: 300 becomes 44, a comma.
    out += static_cast<char>(static_cast<uint8_t>(code & 0xFF));
    i += 1 + take;
  }
  return out;
}

// ---- CDialScript ----

namespace {
// The getters return references, so an index out of range needs an object that outlives the call.
const std::string kEmpty;
}  // namespace

// Null for an index out of range. The pointer leads into m_actions and is no longer valid once the
// script is read again.
const CScriptAction* CDialScript::GetAction(int index) const {
  if (index < 0 || index >= GetActionCount()) return nullptr;
  return &m_actions[static_cast<size_t>(index)];
}

CScriptAction* CDialScript::GetAction(int index) {
  if (index < 0 || index >= GetActionCount()) return nullptr;
  return &m_actions[static_cast<size_t>(index)];
}

// The first match wins when a label occurs twice; -1 means there is none. Actions that merely
// refer to the label, such as GOTO, are passed over by the kind test.
int CDialScript::FindLabel(std::string_view label) const {
  for (int i = 0; i < GetActionCount(); ++i) {
    const CScriptAction& a = m_actions[static_cast<size_t>(i)];
    if (a.GetKind() == kScriptLabel && EqualNoCase(a.GetLabel(), label)) return i;
  }
  return -1;
}

const std::string& CDialScript::GetVariable(int index) const {
  return ValidIndex(index) ? m_strVariable[static_cast<size_t>(index)] : kEmpty;
}
// An index out of range is ignored, here and in the other setters.
void CDialScript::SetVariable(int index, const std::string& value) {
  if (ValidIndex(index)) m_strVariable[static_cast<size_t>(index)] = value;
}
const std::string& CDialScript::GetVariablePrompt(int index) const {
  return ValidIndex(index) ? m_strVariablePrompt[static_cast<size_t>(index)] : kEmpty;
}
void CDialScript::SetVariablePrompt(int index, const std::string& prompt) {
  if (ValidIndex(index)) m_strVariablePrompt[static_cast<size_t>(index)] = prompt;
}
const std::string& CDialScript::GetVariableHelp(int index) const {
  return ValidIndex(index) ? m_strVariableHelp[static_cast<size_t>(index)] : kEmpty;
}
void CDialScript::SetVariableHelp(int index, const std::string& help) {
  if (ValidIndex(index)) m_strVariableHelp[static_cast<size_t>(index)] = help;
}
bool CDialScript::IsPassword(int index) const {
  return ValidIndex(index) && m_bPassword[static_cast<size_t>(index)] != 0;
}
void CDialScript::SetPassword(int index, bool password) {
  if (ValidIndex(index)) m_bPassword[static_cast<size_t>(index)] = password ? 1 : 0;
}

// The save status is left out: it tells of the last attempt to store, not of the script's content.
bool CDialScript::operator==(const CDialScript& other) const {
  return m_strName == other.m_strName && m_strHelp == other.m_strHelp && m_strVariable == other.m_strVariable &&
         m_strVariablePrompt == other.m_strVariablePrompt && m_strVariableHelp == other.m_strVariableHelp &&
         m_bPassword == other.m_bPassword && m_actions == other.m_actions;
}

// Variable 3 of a script named "Office" has the key "DialScript/Office/Variable3". Under another
// name the script looks for its passwords under other keys.
std::string CDialScript::SecretKey(const std::string& scriptName, int index) {
  return "DialScript/" + scriptName + "/Variable" + std::to_string(index);
}

// What may stand in the file: empty for a password, so its value stays out of the text, INI and
// archive forms alike.
std::string CDialScript::StoredValue(int index) const { return IsPassword(index) ? std::string() : GetVariable(index); }

// Goes through all password variables even after a failure and gathers the messages in
// m_strSaveStatus, which names a variable by index and not by value. Returns false if any value
// could not be kept.
bool CDialScript::StoreSecrets() {
  m_strSaveStatus.clear();
  std::shared_ptr<CSecretStore> store = GetSecretStore();
  bool ok = true;
  for (int i = 0; i < kVariableCount; ++i) {
    if (!IsPassword(i)) continue;
    const std::string& value = GetVariable(i);
    if (!store) {
      // An empty password loses nothing when there is no store, so it is not reported.
      if (value.empty()) continue;
      m_strSaveStatus += "Variable " + std::to_string(i) + " of the script \"" + m_strName +
                         "\" was not saved: no password store is available. ";
      ok = false;
      continue;
    }
    const std::string key = SecretKey(m_strName, i);
    if (value.empty()) {
      // An emptied password is removed; left in the store, the old value would return at the next
      // LoadSecrets.
      store->Remove(key);
    } else if (!store->Store(key, value)) {
      m_strSaveStatus += "Variable " + std::to_string(i) + " of the script \"" + m_strName +
                         "\" could not be saved in the password store. ";
      ok = false;
    }
  }
  if (!ok) WriteLog(m_strSaveStatus);
  return ok;
}

// Fills in only password variables that the file did not give in plain. One that was read in plain
// keeps that value, and the next save moves it to the store.
void CDialScript::LoadSecrets(const std::array<bool, kVariableCount>& readPlain) {
  std::shared_ptr<CSecretStore> store = GetSecretStore();
  if (!store) return;
  for (int i = 0; i < kVariableCount; ++i) {
    if (!IsPassword(i) || readPlain[static_cast<size_t>(i)]) continue;
    if (std::optional<std::string> v = store->Load(SecretKey(m_strName, i))) m_strVariable[static_cast<size_t>(i)] = *v;
  }
}

// Handles one script within a file of lines. Saving goes on when a password could not be stored
// and reports that through the result; reading returns true even if actions were dropped.
bool CDialScript::ReadWriteText(CEntryTextFile& file, const std::string& name, bool save) {
  // Set before StoreSecrets and LoadSecrets, which build their keys from it.
  m_strName = name;
  if (save) {
    const bool kept = StoreSecrets();
    file.WriteLine("Version=1");
    if (!m_strHelp.empty()) file.WriteLine("Help=" + m_strHelp);
    for (int i = 0; i < kVariableCount; ++i) {
      const std::string d = std::to_string(i);
      if (!GetVariablePrompt(i).empty()) file.WriteLine("VariablePrompt" + d + "=" + GetVariablePrompt(i));
      if (!GetVariableHelp(i).empty()) file.WriteLine("VariableHelp" + d + "=" + GetVariableHelp(i));
      if (!StoredValue(i).empty()) file.WriteLine("Variable" + d + "=" + StoredValue(i));
      // The flag is written although the value is not; without it a later read would neither treat
      // the variable as a password nor ask the store.
      if (IsPassword(i)) file.WriteLine("VariablePassword" + d + "=True");
    }
    // Must come after all the other keys, because on reading this line switches to actions and
    // whatever follows is parsed as one.
    file.WriteLine("ActionCount=" + std::to_string(GetActionCount()));
    for (int i = 0; i < GetActionCount(); ++i) {
      // An empty line would end the actions on reading; an action of no
      // kind is written as its index and "=", which reads back the same.
      const std::string line = m_actions[static_cast<size_t>(i)].Format();
      file.WriteLine(line.empty() ? std::to_string(i) + "=" : line);
    }
    // Ends the script's actions, so that the reader stops here and does not run into the next
    // lines of the file.
    file.WriteLine("");
    return kept;
  }

  // Everything is emptied first, since empty values are not written and a key missing from the
  // file must not keep its old content.
  m_strHelp.clear();
  for (int i = 0; i < kVariableCount; ++i) {
    m_strVariable[static_cast<size_t>(i)].clear();
    m_strVariablePrompt[static_cast<size_t>(i)].clear();
    m_strVariableHelp[static_cast<size_t>(i)].clear();
    m_bPassword[static_cast<size_t>(i)] = 0;
  }
  m_actions.clear();
  std::array<bool, kVariableCount> readPlain{};
  std::string line;
  bool inActions = false;
  bool dropped = false;
  while (file.ReadLine(line)) {
    if (inActions) {
      if (line.empty()) break;
      if (GetActionCount() >= kMaxActions) {
        dropped = true;
        // Reads on without storing, so that the file is left after this script's closing empty
        // line and not among its actions.
        continue;
      }
      // A line beginning with a digit has the form "3=DELAY 500"; what stands before the "=" is
      // dropped. The position of the line sets the order, not the number.
      if (line[0] >= '0' && line[0] <= '9')
        m_actions.emplace_back(TailOf(line, '='));
      else
        m_actions.emplace_back(line);
      continue;
    }
    CTextSplitter splitter(line);
    const std::string key = splitter.Head('=');
    const std::string value = splitter.Tail('=');
    if (EqualNoCase(key, "Help")) {
      m_strHelp = value;
      continue;
    }
    if (EqualNoCase(key, "ActionCount")) {
      // The count itself is not used in this form: the empty line or the end of the file ends the
      // actions.
      inActions = true;
      continue;
    }
    // A variable key ends in one decimal digit, its index.
    if (key.empty() || key.back() < '0' || key.back() > '9') continue;
    // "VariablePrompt4" gives the index 4 and the stem "VariablePrompt". The stem is compared as a
    // whole, so "Variable" does not catch the longer keys.
    const size_t index = static_cast<size_t>(key.back() - '0');
    const std::string_view stem(key.data(), key.size() - 1);
    if (EqualNoCase(stem, "VariablePrompt")) {
      m_strVariablePrompt[index] = value;
    } else if (EqualNoCase(stem, "VariableHelp")) {
      m_strVariableHelp[index] = value;
    } else if (EqualNoCase(stem, "Variable")) {
      m_strVariable[index] = value;
      readPlain[index] = !value.empty();
    } else if (EqualNoCase(stem, "VariablePassword")) {
      m_bPassword[index] = IsTrue(value) ? 1 : 0;
    }
  }
  if (dropped)
    WriteLog("Script \"" + m_strName + "\": more than " + std::to_string(kMaxActions) +
             " actions; the rest were not read");
  // Only now are all the password flags known; they may stand after the values in the file.
  LoadSecrets(readPlain);
  return true;
}

// The section name serves as the script's name. When the file cannot be loaded, the call fails
// before any secret is stored or any variable is touched.
bool CDialScript::ReadWriteIni(const std::string& fileName, const std::string& section, bool save) {
  m_strName = section;
  CProfileFile ini;
  if (!ini.Load(ResolveProfilePath(fileName))) return false;
  if (save) {
    const bool kept = StoreSecrets();
    // Without this, keys from an earlier save would survive: empty values are not written, and a
    // script cut from five actions to three would leave the keys "3" and "4" behind.
    ini.DeleteSection(section);
    ini.SetString(section, "Version", "1");
    if (!m_strHelp.empty()) ini.SetString(section, "Help", ToEntryIniValue(m_strHelp));
    for (int i = 0; i < kVariableCount; ++i) {
      const std::string d = std::to_string(i);
      if (!GetVariablePrompt(i).empty())
        ini.SetString(section, "VariablePrompt" + d, ToEntryIniValue(GetVariablePrompt(i)));
      if (!GetVariableHelp(i).empty()) ini.SetString(section, "VariableHelp" + d, ToEntryIniValue(GetVariableHelp(i)));
      if (!StoredValue(i).empty()) ini.SetString(section, "Variable" + d, ToEntryIniValue(StoredValue(i)));
      if (IsPassword(i)) ini.SetString(section, "VariablePassword" + d, "True");
    }
    ini.SetString(section, "ActionCount", std::to_string(GetActionCount()));
    for (int i = 0; i < GetActionCount(); ++i) m_actions[static_cast<size_t>(i)].ReadWriteIni(i, ini, section, true);
    std::string error;
    if (!ini.Save(&error)) {
      // Added to the status and not assigned, so that messages from StoreSecrets are not lost.
      m_strSaveStatus += error;
      return false;
    }
    return kept;
  }

  // A missing key gives an empty string, which also clears the variable's old content.
  const auto get = [&](const std::string& key) {
    std::optional<std::string> v = ini.Get(section, key);
    return v ? FromEntryIniValue(std::move(*v), kIniBuffer) : std::string();
  };
  std::array<bool, kVariableCount> readPlain{};
  m_strHelp = get("Help");
  for (int i = 0; i < kVariableCount; ++i) {
    const std::string d = std::to_string(i);
    const size_t k = static_cast<size_t>(i);
    m_strVariablePrompt[k] = get("VariablePrompt" + d);
    m_strVariableHelp[k] = get("VariableHelp" + d);
    m_strVariable[k] = get("Variable" + d);
    readPlain[k] = !m_strVariable[k].empty();
    m_bPassword[k] = IsTrue(get("VariablePassword" + d)) ? 1 : 0;
  }
  int32_t count = LeadingDecimal(ini.GetString(section, "ActionCount", "0"));
  // Text that gives a negative count is treated as a script without actions.
  if (count < 0) count = 0;
  if (count > kMaxActions) {
    WriteLog("Script \"" + m_strName + "\": action count " + std::to_string(count) + " cut to " +
             std::to_string(kMaxActions));
    count = kMaxActions;
  }
  m_actions.clear();
  for (int i = 0; i < count; ++i) {
    CScriptAction action;
    // A missing key still yields an action, of no kind, so the actions after it keep their
    // positions.
    action.ReadWriteIni(i, ini, section, false);
    m_actions.push_back(std::move(action));
  }
  LoadSecrets(readPlain);
  return true;
}

// Stores or reads the script in a fixed order of fields. Archive forms have no result to return,
// so a password that could not be kept shows only in the save status and the log.
void CDialScript::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    StoreSecrets();
    ar.WriteInt(1);
    ar.WriteString(m_strName);
    ar.WriteString(m_strHelp);
    for (int i = 0; i < kVariableCount; ++i) {
      const size_t k = static_cast<size_t>(i);
      // Written even when empty, as for a password: each variable takes the same four fields, and
      // skipping one would shift all that follow.
      ar.WriteString(StoredValue(i));
      ar.WriteString(m_strVariablePrompt[k]);
      ar.WriteString(m_strVariableHelp[k]);
      ar.WriteInt(m_bPassword[k]);
    }
    ar.WriteInt(GetActionCount());
    for (CScriptAction& a : m_actions) a.Serialize(ar);
    return;
  }
  // Read into a fresh script so a damaged archive leaves this one as it was.
  CDialScript s;
  ar.ReadInt();  // version
  s.m_strName = ar.ReadString();
  s.m_strHelp = ar.ReadString();
  std::array<bool, kVariableCount> readPlain{};
  for (size_t k = 0; k < kVariableCount; ++k) {
    s.m_strVariable[k] = ar.ReadString();
    readPlain[k] = !s.m_strVariable[k].empty();
    s.m_strVariablePrompt[k] = ar.ReadString();
    s.m_strVariableHelp[k] = ar.ReadString();
    s.m_bPassword[k] = ar.ReadInt();
  }
  // Read as unsigned, so a damaged count of -1 becomes 4294967295 and is refused below. The bytes
  // left set a bound too: with 80 remaining, at most 10 actions are accepted, before any of them
  // is read.
  const uint32_t count = ar.ReadDword();
  // Every action takes at least its version and kind.
  if (count > static_cast<uint32_t>(kMaxActions) || count > ar.GetRemaining() / 8)
    throw CArchiveException(CArchiveException::kBadCount,
                            "script \"" + s.m_strName + "\": action count " + std::to_string(count) + " too large");
  for (uint32_t i = 0; i < count; ++i) {
    CScriptAction a;
    a.Serialize(ar);
    s.m_actions.push_back(std::move(a));
  }
  // Called on the fresh script, whose name and flags have been read by now; this one still has the
  // old name.
  s.LoadSecrets(readPlain);
  // The status is not part of the archive, so it is carried over before the fresh script replaces
  // this one.
  s.m_strSaveStatus = std::move(m_strSaveStatus);
  *this = std::move(s);
}
