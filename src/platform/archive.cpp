#include "platform/archive.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/hex_text.h"
#include "platform/large_pages.h"
#include "platform/textconv.h"

namespace {

constexpr uint16_t kNullTag = 0;
constexpr uint16_t kNewClassTag = 0xFFFF;
constexpr uint16_t kClassTag = 0x8000;
constexpr uint16_t kBigObjectTag = 0x7FFF;
constexpr uint32_t kBigClassTag = 0x80000000u;
// The class library refuses longer class names.
constexpr uint16_t kMaxClassNameLength = 64;
// Objects nested inside objects; bounds recursion on hostile input.
constexpr int kMaxObjectDepth = 200;

struct ClassInfo {
  uint16_t schema = 0;
  bool acceptAnySchema = true;
  CArchiveFactory factory;
};

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<std::string, ClassInfo>& Registry() {
  static std::unordered_map<std::string, ClassInfo> r;
  return r;
}

bool FindClass(const std::string& name, ClassInfo& out) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(name);
  if (it == Registry().end()) return false;
  out = it->second;
  return true;
}

[[noreturn]] void Fail(CArchiveException::Cause cause, const std::string& what) {
  throw CArchiveException(cause, "archive: " + what);
}

}  // namespace

bool RegisterArchiveClass(const std::string& name, uint16_t schema, CArchiveFactory factory, bool acceptAnySchema) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry()[name] = ClassInfo{schema, acceptAnySchema, std::move(factory)};
  return true;
}

bool IsArchiveClassRegistered(const std::string& name) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  return Registry().count(name) != 0;
}

// ---------------------------------------------------------------- CGuid

CGuid CGuid::FromFields(uint32_t d1, uint16_t d2, uint16_t d3, const std::array<uint8_t, 8>& d4) {
  CGuid g;
  for (int i = 0; i < 4; ++i) g.bytes[i] = static_cast<uint8_t>(d1 >> (8 * i));
  g.bytes[4] = static_cast<uint8_t>(d2);
  g.bytes[5] = static_cast<uint8_t>(d2 >> 8);
  g.bytes[6] = static_cast<uint8_t>(d3);
  g.bytes[7] = static_cast<uint8_t>(d3 >> 8);
  for (int i = 0; i < 8; ++i) g.bytes[8 + i] = d4[i];
  return g;
}

bool CGuid::Parse(std::string_view text, CGuid& out) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return false;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return false;
  if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
  std::string hex;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    if (HexDigitValue(text[i]) < 0) return false;
    hex.push_back(text[i]);
  }
  auto byteAt = [&](size_t i) {
    return static_cast<uint8_t>(HexDigitValue(hex[2 * i]) * 16 + HexDigitValue(hex[2 * i + 1]));
  };
  uint32_t d1 = (uint32_t(byteAt(0)) << 24) | (uint32_t(byteAt(1)) << 16) | (uint32_t(byteAt(2)) << 8) | byteAt(3);
  uint16_t d2 = static_cast<uint16_t>((byteAt(4) << 8) | byteAt(5));
  uint16_t d3 = static_cast<uint16_t>((byteAt(6) << 8) | byteAt(7));
  std::array<uint8_t, 8> d4{};
  for (int i = 0; i < 8; ++i) d4[i] = byteAt(8 + i);
  out = FromFields(d1, d2, d3, d4);
  return true;
}

std::string CGuid::ToString() const {
  const auto& b = bytes;
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[3], b[2],
                b[1], b[0], b[5], b[4], b[7], b[6], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return buf;
}

// ---------------------------------------------------------------- CArchive

CArchive::CArchive() : m_mode(kStore) {}

CArchive::CArchive(std::string data) : m_mode(kLoad), m_data(std::move(data)) { m_load.emplace_back(); }

CArchive::CArchive(std::vector<uint8_t> data)
    : m_mode(kLoad), m_data(reinterpret_cast<const char*>(data.data()), data.size()) {
  m_load.emplace_back();
}

std::string CArchive::TakeBuffer() {
  std::string out = std::move(m_data);
  m_data.clear();
  m_pos = 0;
  return out;
}

void CArchive::NeedLoad(const char* what) const {
  if (m_mode != kLoad) Fail(CArchiveException::kWrongMode, std::string(what) + " on a storing archive");
}

void CArchive::NeedStore(const char* what) const {
  if (m_mode != kStore) Fail(CArchiveException::kWrongMode, std::string(what) + " on a loading archive");
}

void CArchive::Need(size_t n, const char* what) const {
  if (n > m_data.size() - m_pos)
    Fail(CArchiveException::kEndOfFile,
         std::string("truncated data reading ") + what + " at offset " + std::to_string(m_pos));
}

void CArchive::Reserve(size_t bytes) {
  NeedStore("reserve");
  if (bytes <= m_data.capacity() - m_data.size()) return;
  ReserveWithLargePages(m_data, m_data.size() + bytes);
}

const uint8_t* CArchive::Peek(size_t n) const {
  NeedLoad("peek");
  if (n > m_data.size() - m_pos) return nullptr;
  return reinterpret_cast<const uint8_t*>(m_data.data() + m_pos);
}

void CArchive::PushBack(size_t n) {
  NeedLoad("push-back");
  if (n > m_pos) Fail(CArchiveException::kGeneric, "push-back before the start");
  m_pos -= n;
}

void CArchive::Skip(size_t n) {
  NeedLoad("skip");
  Need(n, "skipped bytes");
  m_pos += n;
}

void CArchive::Read(void* out, size_t n) {
  NeedLoad("read");
  Need(n, "bytes");
  if (n) std::memcpy(out, m_data.data() + m_pos, n);
  m_pos += n;
}

std::string CArchive::ReadBytes(size_t n) {
  NeedLoad("read");
  Need(n, "bytes");
  std::string out = m_data.substr(m_pos, n);
  m_pos += n;
  return out;
}

void CArchive::Write(const void* data, size_t n) {
  NeedStore("write");
  m_data.append(static_cast<const char*>(data), n);
  m_pos = m_data.size();
}

uint8_t CArchive::ReadByte() {
  NeedLoad("read");
  Need(1, "BYTE");
  return static_cast<uint8_t>(m_data[m_pos++]);
}

uint16_t CArchive::ReadWord() {
  NeedLoad("read");
  Need(2, "WORD");
  const auto* p = reinterpret_cast<const uint8_t*>(m_data.data() + m_pos);
  m_pos += 2;
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t CArchive::ReadDword() {
  NeedLoad("read");
  Need(4, "DWORD");
  const auto* p = reinterpret_cast<const uint8_t*>(m_data.data() + m_pos);
  m_pos += 4;
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int64_t CArchive::ReadLongLong() {
  NeedLoad("read");
  Need(8, "LONGLONG");
  const auto* p = reinterpret_cast<const uint8_t*>(m_data.data() + m_pos);
  m_pos += 8;
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

float CArchive::ReadFloat() {
  uint32_t bits = ReadDword();
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

double CArchive::ReadDouble() {
  uint64_t bits = static_cast<uint64_t>(ReadLongLong());
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

void CArchive::WriteByte(uint8_t v) {
  NeedStore("write");
  m_data.push_back(static_cast<char>(v));
  m_pos = m_data.size();
}

void CArchive::WriteWord(uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  Write(b, 2);
}

void CArchive::WriteDword(uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  Write(b, 4);
}

void CArchive::WriteLongLong(int64_t v) {
  uint64_t u = static_cast<uint64_t>(v);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  Write(b, 8);
}

void CArchive::WriteFloat(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  WriteDword(bits);
}

void CArchive::WriteDouble(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  WriteLongLong(static_cast<int64_t>(bits));
}

// ---- counts

uint32_t CArchive::ReadCount(size_t minElementSize) {
  uint32_t count = ReadWord();
  if (count == 0xFFFF) count = ReadDword();
  if (minElementSize && count > GetRemaining() / minElementSize)
    Fail(CArchiveException::kBadCount,
         "count " + std::to_string(count) + " larger than the data left at offset " + std::to_string(m_pos));
  return count;
}

void CArchive::WriteCount(uint32_t count) {
  if (count < 0xFFFF) {
    WriteWord(static_cast<uint16_t>(count));
  } else {
    WriteWord(0xFFFF);
    WriteDword(count);
  }
}

// ---- strings

uint32_t CArchive::ReadStringLength(bool& unicode) {
  unicode = false;
  uint8_t b = ReadByte();
  if (b < 0xFF) return b;
  uint16_t w = ReadWord();
  if (w == 0xFFFE) {
    // UTF-16 marker; the real length follows in the same escaped form, in
    // which 0xFFFE is then an ordinary length.
    unicode = true;
    b = ReadByte();
    if (b < 0xFF) return b;
    w = ReadWord();
  }
  if (w < 0xFFFF) return w;
  uint32_t d = ReadDword();
  if (d == 0xFFFFFFFFu) Fail(CArchiveException::kBadCount, "64-bit string length not supported");
  return d;
}

std::string CArchive::ReadString() {
  NeedLoad("read");
  bool unicode = false;
  uint32_t length = ReadStringLength(unicode);
  const uint64_t bytes = unicode ? uint64_t(length) * 2 : length;
  if (bytes > GetRemaining())
    Fail(CArchiveException::kBadCount,
         "string length " + std::to_string(length) + " larger than the data left at offset " + std::to_string(m_pos));
  std::string raw = m_data.substr(m_pos, static_cast<size_t>(bytes));
  m_pos += static_cast<size_t>(bytes);
  if (!unicode) return raw;
  return Utf16LeToBig5(raw);
}

void CArchive::WriteString(std::string_view text) {
  NeedStore("write");
  const size_t n = text.size();
  if (n < 0xFF) {
    WriteByte(static_cast<uint8_t>(n));
  } else if (n < 0xFFFE) {
    WriteByte(0xFF);
    WriteWord(static_cast<uint16_t>(n));
  } else {
    if (n >= 0xFFFFFFFFu) Fail(CArchiveException::kBadCount, "string too long to store");
    WriteByte(0xFF);
    WriteWord(0xFFFF);
    WriteDword(static_cast<uint32_t>(n));
  }
  Write(text.data(), n);
}

std::vector<std::string> CArchive::ReadStringArray() {
  uint32_t count = ReadCount(1);  // every string takes at least its length byte
  std::vector<std::string> out;
  out.reserve(count);
  for (uint32_t i = 0; i < count; ++i) out.push_back(ReadString());
  return out;
}

void CArchive::WriteStringArray(const std::vector<std::string>& texts) {
  WriteCount(static_cast<uint32_t>(texts.size()));
  for (const auto& t : texts) WriteString(t);
}

// ---- GUID tags

void CArchive::WriteGuid(const CGuid& guid) { Write(guid.bytes.data(), guid.bytes.size()); }

CGuid CArchive::ReadGuid() {
  CGuid g;
  Read(g.bytes.data(), g.bytes.size());
  return g;
}

bool CArchive::ReadGuidTag(const CGuid& expected) {
  NeedLoad("read");
  if (GetRemaining() < 16) return false;  // nothing consumed: the section is absent
  CGuid g = ReadGuid();
  if (g == expected) return true;
  PushBack(16);
  return false;
}

// ---- classes and objects

void CArchive::WriteIndexTag(uint32_t index, bool isClass) {
  if (index < kBigObjectTag) {
    WriteWord(static_cast<uint16_t>(isClass ? (kClassTag | index) : index));
  } else {
    WriteWord(kBigObjectTag);
    WriteDword(isClass ? (kBigClassTag | index) : index);
  }
}

void CArchive::WriteClass(const std::string& name, uint16_t schema) {
  NeedStore("write");
  auto it = m_storeClasses.find(name);
  if (it != m_storeClasses.end()) {
    WriteIndexTag(it->second, true);
    return;
  }
  if (name.empty() || name.size() >= kMaxClassNameLength)
    Fail(CArchiveException::kBadClass, "class name of unsupported length");
  WriteWord(kNewClassTag);
  WriteWord(schema);
  WriteWord(static_cast<uint16_t>(name.size()));
  Write(name.data(), name.size());
  m_storeClasses[name] = m_storeCount++;
}

void CArchive::WriteObject(const CSerializable* object) {
  NeedStore("write");
  if (!object) {
    WriteWord(kNullTag);
    return;
  }
  auto it = m_storeObjects.find(object);
  if (it != m_storeObjects.end()) {
    WriteIndexTag(it->second, false);
    return;
  }
  WriteClass(object->GetArchiveClassName(), object->GetArchiveSchema());
  m_storeObjects[object] = m_storeCount++;
  const_cast<CSerializable*>(object)->Serialize(*this);
}

CArchive::TagKind CArchive::ReadTag(uint32_t& index, uint16_t& schema) {
  NeedLoad("read");
  uint16_t tag = ReadWord();
  if (tag == kNullTag) return TagKind::kNull;
  if (tag == kNewClassTag) {
    schema = ReadWord();
    uint16_t len = ReadWord();
    if (len == 0 || len >= kMaxClassNameLength)
      Fail(CArchiveException::kBadClass, "class name length " + std::to_string(len));
    std::string name = ReadBytes(len);
    if (m_load.size() > kMaxMapCount) Fail(CArchiveException::kBadIndex, "too many classes and objects");
    LoadEntry e;
    e.isClass = true;
    e.className = std::move(name);
    e.schema = schema;
    m_load.push_back(std::move(e));
    index = static_cast<uint32_t>(m_load.size() - 1);
    return TagKind::kClass;
  }
  uint32_t obTag;
  if (tag == kBigObjectTag) {
    obTag = ReadDword();
  } else {
    obTag = (uint32_t(tag & kClassTag) << 16) | (tag & ~kClassTag);
  }
  const bool isClass = (obTag & kBigClassTag) != 0;
  index = obTag & ~kBigClassTag;
  if (index == 0 || index >= m_load.size())
    Fail(CArchiveException::kBadIndex, "index " + std::to_string(index) + " not read yet");
  if (m_load[index].isClass != isClass)
    Fail(CArchiveException::kBadIndex, "index " + std::to_string(index) + " names the wrong kind of entry");
  if (isClass) {
    schema = m_load[index].schema;
    return TagKind::kClass;
  }
  return TagKind::kObjectRef;
}

std::string CArchive::ReadClass(uint16_t* schema) {
  uint32_t index = 0;
  uint16_t s = 0;
  TagKind kind = ReadTag(index, s);
  if (kind == TagKind::kNull) return {};
  if (kind != TagKind::kClass) Fail(CArchiveException::kBadClass, "object reference where a class was expected");
  if (schema) *schema = s;
  return m_load[index].className;
}

void CArchive::ReadObjectImpl(bool shared, std::unique_ptr<CSerializable>& owned,
                              std::shared_ptr<CSerializable>& sharedOut) {
  uint32_t index = 0;
  uint16_t schema = 0;
  TagKind kind = ReadTag(index, schema);
  if (kind == TagKind::kNull) return;
  if (kind == TagKind::kObjectRef) {
    LoadEntry& e = m_load[index];
    if (e.reading)
      Fail(CArchiveException::kBadIndex,
           "reference to object " + std::to_string(index) + " while it is still being read (a cycle)");
    if (!shared || !e.object) Fail(CArchiveException::kBadIndex, "second reference to object " + std::to_string(index));
    sharedOut = e.object;
    return;
  }
  const std::string className = m_load[index].className;  // copy: m_load may grow below
  ClassInfo info;
  if (!FindClass(className, info) || !info.factory)
    Fail(CArchiveException::kBadClass, "unknown class \"" + className + "\"");
  if (!info.acceptAnySchema && schema != info.schema)
    Fail(CArchiveException::kBadSchema, "class \"" + className + "\" has schema " + std::to_string(schema) +
                                            ", expected " + std::to_string(info.schema));
  std::unique_ptr<CSerializable> created = info.factory();
  if (!created) Fail(CArchiveException::kBadClass, "class \"" + className + "\" could not be created");
  if (m_load.size() > kMaxMapCount) Fail(CArchiveException::kBadIndex, "too many classes and objects");

  // The object takes its index before its own fields are read, as the
  // writer numbered it.
  CSerializable* target = created.get();
  LoadEntry e;
  e.isClass = false;
  if (shared) {
    sharedOut = std::shared_ptr<CSerializable>(std::move(created));
    e.object = sharedOut;
  } else {
    owned = std::move(created);
  }
  e.reading = true;
  m_load.push_back(std::move(e));
  const size_t self = m_load.size() - 1;  // m_load may grow while the fields are read

  if (m_depth >= kMaxObjectDepth) Fail(CArchiveException::kGeneric, "objects nested too deeply");
  const uint16_t savedSchema = m_objectSchema;
  ++m_depth;
  m_objectSchema = schema;
  try {
    target->Serialize(*this);
  } catch (...) {
    --m_depth;
    m_objectSchema = savedSchema;
    m_load[self].reading = false;
    throw;
  }
  --m_depth;
  m_objectSchema = savedSchema;
  m_load[self].reading = false;
}

std::unique_ptr<CSerializable> CArchive::ReadObject() {
  std::unique_ptr<CSerializable> owned;
  std::shared_ptr<CSerializable> shared;
  ReadObjectImpl(false, owned, shared);
  return owned;
}

std::shared_ptr<CSerializable> CArchive::ReadObjectShared() {
  std::unique_ptr<CSerializable> owned;
  std::shared_ptr<CSerializable> shared;
  ReadObjectImpl(true, owned, shared);
  return shared;
}
