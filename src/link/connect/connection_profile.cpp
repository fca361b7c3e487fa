/*
 * Moves a connection profile between its member strings and three stored forms: keyed text lines,
 * a private-profile section and an archive. The two keyed forms and the comparison share one key
 * table and one matching list of field pointers, so a key and its field are tied only by their
 * index. The archive carries no keys and relies on its own fixed order. Both keyed readers first
 * fill in defaults and then overwrite what the input names, so a missing key ends up with its
 * default and not with the value the object held before.
 */
#include "link/connect/connection_profile.h"

#include "link/connect/entry_text_file.h"
#include "link/connect/text_splitter.h"
#include "platform/profile.h"

namespace {

// Index i here must name the same field as index i in FieldsOf. A new key needs kKeyCount raised
// and an entry in both lists, plus a default and a place in the archive order. Swapping two
// entries in only one list still compiles but stores values under the wrong keys.
constexpr std::array<const char*, CConnectionProfile::kKeyCount> kKeys = {"Authentication",
                                                                          "Encryption",
                                                                          "Facility0",
                                                                          "Facility1",
                                                                          "Facility2",
                                                                          "Facility3",
                                                                          "Facility4",
                                                                          "KeepAlive",
                                                                          "LinkOpen",
                                                                          "NetworkEnable",
                                                                          "IgnoreCarrier",
                                                                          "HangupType",
                                                                          "ModemType",
                                                                          "SessionEnabled",
                                                                          "TransportKeepAlive",
                                                                          "TransportFrameSize",
                                                                          "TransportReceiveBuffer",
                                                                          "TransportTransmitBuffer",
                                                                          "TransportEnabled",
                                                                          "TransportWindowSize",
                                                                          "PortType",
                                                                          "PortNumber",
                                                                          "PortSpeed",
                                                                          "PortReceiveBuffer",
                                                                          "PortTransmitBuffer"};

// Buffer the INI reader takes each value through.
constexpr size_t kIniBuffer = 4096;

}  // namespace

const std::array<const char*, CConnectionProfile::kKeyCount>& CConnectionProfile::GetKeys() { return kKeys; }

namespace {

// The fields in the order of kKeys.
template <class Profile, class Str>
std::array<Str*, CConnectionProfile::kKeyCount> FieldsOf(Profile& p) {
  // The template lets one list serve both const and non-const profiles. The pointers lead into p
  // itself, so they are valid only while that profile lives. An entry left out would become a null
  // pointer at the end of the array, which the loops over kKeyCount dereference.
  return {&p.m_strAuthentication,
          &p.m_strEncryption,
          &p.m_strFacility[0],
          &p.m_strFacility[1],
          &p.m_strFacility[2],
          &p.m_strFacility[3],
          &p.m_strFacility[4],
          &p.m_strKeepAlive,
          &p.m_strLinkOpen,
          &p.m_strNetworkEnable,
          &p.m_strIgnoreCarrier,
          &p.m_strHangupType,
          &p.m_strModemType,
          &p.m_strSessionEnabled,
          &p.m_strTransportKeepAlive,
          &p.m_strTransportFrameSize,
          &p.m_strTransportReceiveBuffer,
          &p.m_strTransportTransmitBuffer,
          &p.m_strTransportEnabled,
          &p.m_strTransportWindowSize,
          &p.m_strPortType,
          &p.m_strPortNumber,
          &p.m_strPortSpeed,
          &p.m_strPortReceiveBuffer,
          &p.m_strPortTransmitBuffer};
}

}  // namespace

// Linear search by index: "porttype" matches kKeys[20] and yields the address of m_strPortType, so
// writing through the result changes the profile.
std::string* CConnectionProfile::FindField(const std::string& key) {
  auto fields = FieldsOf<CConnectionProfile, std::string>(*this);
  for (int i = 0; i < kKeyCount; ++i)
    if (EqualNoCase(key, kKeys[i])) return fields[i];
  return nullptr;
}

// Casting const away is sound here because the non-const overload only looks up an address, and
// the result becomes const again on return.
const std::string* CConnectionProfile::FindField(const std::string& key) const {
  return const_cast<CConnectionProfile*>(this)->FindField(key);
}

// Compares the values as exact text, so "True" and "true", or "64K" and "65536", count as
// different.
bool CConnectionProfile::operator==(const CConnectionProfile& other) const {
  if (m_strName != other.m_strName) return false;
  auto a = FieldsOf<const CConnectionProfile, const std::string>(*this);
  auto b = FieldsOf<const CConnectionProfile, const std::string>(other);
  for (int i = 0; i < kKeyCount; ++i)
    if (*a[i] != *b[i]) return false;
  return true;
}

// Sets all 25 keyed fields but leaves the name alone, which the readers have already assigned.
void CConnectionProfile::SetDefaults(bool iniForm) {
  m_strAuthentication = "None";
  m_strEncryption = "None";
  for (auto& f : m_strFacility) f.clear();
  m_strKeepAlive = "0";
  m_strLinkOpen = "True";
  m_strNetworkEnable = "True";
  m_strIgnoreCarrier = "True";
  m_strSessionEnabled = "True";
  m_strHangupType = "DTR";
  m_strModemType = "Hayes";
  m_strTransportKeepAlive = "30";
  m_strTransportFrameSize = "512";
  m_strTransportReceiveBuffer = "65536";
  m_strTransportTransmitBuffer = "65536";
  m_strTransportEnabled = "False";
  // The first of the two defaults that depend on the form: a text entry without this key gets "8",
  // an INI section without it "65536".
  m_strTransportWindowSize = iniForm ? "65536" : "8";
  m_strPortType = "Socket";
  m_strPortNumber = "1";
  m_strPortSpeed = iniForm ? "64K" : "65536";
  m_strPortReceiveBuffer = "65536";
  m_strPortTransmitBuffer = "65536";
}

// Position alone tells the values apart in the archive: the name comes first, then the 25 values.
// Changing this order, or adding an entry, would make existing archives load into the wrong
// fields.
void CConnectionProfile::Serialize(CArchive& ar) {
  // The port fields stand in another order here than in the text forms.
  std::array<std::string*, 26> order = {&m_strName,
                                        &m_strAuthentication,
                                        &m_strEncryption,
                                        &m_strFacility[0],
                                        &m_strFacility[1],
                                        &m_strFacility[2],
                                        &m_strFacility[3],
                                        &m_strFacility[4],
                                        &m_strKeepAlive,
                                        &m_strLinkOpen,
                                        &m_strNetworkEnable,
                                        &m_strIgnoreCarrier,
                                        &m_strHangupType,
                                        &m_strModemType,
                                        &m_strSessionEnabled,
                                        &m_strTransportKeepAlive,
                                        &m_strTransportFrameSize,
                                        &m_strTransportReceiveBuffer,
                                        &m_strTransportTransmitBuffer,
                                        &m_strTransportEnabled,
                                        &m_strTransportWindowSize,
                                        &m_strPortNumber,
                                        &m_strPortType,
                                        &m_strPortReceiveBuffer,
                                        &m_strPortSpeed,
                                        &m_strPortTransmitBuffer};
  if (ar.IsStoring()) {
    ar.WriteWord(1);
    for (std::string* s : order) ar.WriteString(*s);
  } else {
    // The number is read to move past it and is not checked; the same 26 strings are expected
    // whatever it says.
    ar.ReadWord();  // version
    // Read into a copy so a truncated archive leaves the profile as it was.
    std::array<std::string, 26> values;
    for (auto& v : values) v = ar.ReadString();
    // Reached only after all 26 reads have returned, so the fields change together.
    for (size_t i = 0; i < order.size(); ++i) *order[i] = std::move(values[i]);
  }
}

// One entry's body is a version line, the 25 key lines and an empty line that ends it. Both
// directions return true.
bool CConnectionProfile::ReadWriteText(CEntryTextFile& file, const std::string& name, bool save) {
  m_strName = name;
  auto fields = FieldsOf<CConnectionProfile, std::string>(*this);
  if (save) {
    m_strSaveStatus.clear();
    file.WriteLine("Version=1");
    for (int i = 0; i < kKeyCount; ++i) file.WriteLine(std::string(kKeys[i]) + "=" + *fields[i]);
    file.WriteLine("");
    return true;
  }
  SetDefaults(false);
  std::string line;
  // Stops at the empty line that closes the entry, or at the end of the file, so the next entry
  // stays unread for the caller.
  while (file.ReadLine(line) && !line.empty()) {
    CTextSplitter splitter(line);
    const std::string key = splitter.Head('=');
    const std::string value = splitter.Tail('=');
    // "Version" and unknown keys find no field and are skipped. If a key appears twice the later
    // line wins, and a key with an empty value replaces the default with an empty text.
    if (std::string* field = FindField(key)) *field = value;
  }
  return true;
}

bool CConnectionProfile::ReadWriteIni(const std::string& fileName, const std::string& section, bool save) {
  m_strName = section;
  CProfileFile ini;
  // Loading comes first when saving too, as the section is replaced within the loaded contents. If
  // it fails, the name has already been set but the other fields are untouched.
  if (!ini.Load(ResolveProfilePath(fileName))) return false;
  auto fields = FieldsOf<CConnectionProfile, std::string>(*this);
  if (save) {
    m_strSaveStatus.clear();
    // Dropping the whole section first keeps keys outside the table from surviving the rewrite.
    ini.DeleteSection(section);
    ini.SetString(section, "Version", "1");
    for (int i = 0; i < kKeyCount; ++i) ini.SetString(section, kKeys[i], ToEntryIniValue(*fields[i]));
    // The result is that of writing the file, and the status text cleared above is handed over to
    // be filled in.
    return ini.Save(&m_strSaveStatus);
  }
  // A section that lacks every key still succeeds and gives a profile made up of the INI defaults.
  SetDefaults(true);
  for (int i = 0; i < kKeyCount; ++i)
    if (std::optional<std::string> v = ini.Get(section, kKeys[i]))
      *fields[i] = FromEntryIniValue(std::move(*v), kIniBuffer);
  return true;
}
