// Binary archive of the class library's layout: every saved file of the
// terminal (workspaces, pages, charts, studies) is one of these.
//
// Layout kept byte for byte, little-endian:
//   BYTE 1, WORD 2, DWORD/int/LONG/float 4, LONGLONG/double 8 bytes.
//   count:  WORD; 0xFFFF then DWORD when it does not fit.
//   string: BYTE length; 0xFF then WORD; 0xFFFF then DWORD. The form
//           0xFF 0xFFFE <length> announces UTF-16 characters (read only).
//   object: WORD 0 for null; a new class is 0xFFFF, schema WORD, name length
//           WORD, name; a known class is 0x8000|index; an object met before is
//           its index; indexes >= 0x7FFF are written as 0x7FFF + DWORD
//           (0x80000000|index for classes). Classes and objects share one
//           index space that starts at 1.
//   GUID section tag: 16 raw bytes; a reader that meets another tag pushes
//           the bytes back so the section counts as absent.
//
// Every read is bounds-checked: truncated or hostile input throws
// CArchiveException and never reads past the buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CArchive;

class CArchiveException : public std::runtime_error {
 public:
  enum Cause {
    kGeneric = 1,
    kEndOfFile,  // truncated data
    kBadIndex,   // object or class index out of range
    kBadClass,   // unknown class or wrong class
    kBadSchema,  // schema the class cannot read
    kBadCount,   // count or length larger than the data left
    kWrongMode,  // read on a storing archive or the reverse
  };
  CArchiveException(Cause cause, const std::string& what) : std::runtime_error(what), m_cause(cause) {}
  Cause GetCause() const { return m_cause; }

 private:
  Cause m_cause;
};

// 16 bytes as they lie in the file.
struct CGuid {
  std::array<uint8_t, 16> bytes{};

  // From the usual fields (Data1, Data2, Data3 stored little-endian).
  static CGuid FromFields(uint32_t d1, uint16_t d2, uint16_t d3, const std::array<uint8_t, 8>& d4);
  // From "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" (braces optional); false on bad text.
  static bool Parse(std::string_view text, CGuid& out);
  std::string ToString() const;  // "{XXXXXXXX-XXXX-...}"
  bool operator==(const CGuid& other) const { return bytes == other.bytes; }
  bool operator!=(const CGuid& other) const { return bytes != other.bytes; }
};

// Base of every object written with WriteObject / read with ReadObject.
class CSerializable {
 public:
  virtual ~CSerializable() = default;
  // Name written in the new-class tag; must be registered for reading.
  virtual const char* GetArchiveClassName() const = 0;
  // Schema number written in the new-class tag.
  virtual uint16_t GetArchiveSchema() const { return 1; }
  virtual void Serialize(CArchive& ar) = 0;
};

// Class names -> factories for ReadObject. Thread-safe.
using CArchiveFactory = std::function<std::unique_ptr<CSerializable>()>;
// Registers (or replaces) a class. `acceptAnySchema` matches the class
// library's versionable schema: any stored schema is handed to Serialize
// through CArchive::GetObjectSchema; otherwise the stored schema must equal
// `schema`. Returns true so it can initialise a static.
bool RegisterArchiveClass(const std::string& name, uint16_t schema, CArchiveFactory factory,
                          bool acceptAnySchema = true);
bool IsArchiveClassRegistered(const std::string& name);

class CArchive {
 public:
  enum Mode { kLoad, kStore };

  // Storing archive with an empty buffer.
  CArchive();
  // Loading archive over a copy of `data`.
  explicit CArchive(std::string data);
  explicit CArchive(std::vector<uint8_t> data);

  CArchive(const CArchive&) = delete;
  CArchive& operator=(const CArchive&) = delete;

  bool IsLoading() const { return m_mode == kLoad; }
  bool IsStoring() const { return m_mode == kStore; }

  // Loading: read position and bytes left. Storing: bytes written so far.
  size_t GetPosition() const { return m_pos; }
  size_t GetRemaining() const { return m_data.size() - m_pos; }
  bool AtEnd() const { return m_pos >= m_data.size(); }
  size_t GetSize() const { return m_data.size(); }

  // The bytes: the loaded data, or what has been stored.
  const std::string& GetBuffer() const { return m_data; }
  std::string TakeBuffer();

  // Storing: room for `bytes` more, so a large block grows its buffer once
  // instead of copying it at every doubling.
  void Reserve(size_t bytes);
  // Loading: the next n bytes in place, or null when fewer are left; the
  // position does not move (Skip past them once they are read).
  const uint8_t* Peek(size_t n) const;

  // Loading: move the position back by n bytes already read (push-back).
  void PushBack(size_t n);
  // Loading: skip n bytes.
  void Skip(size_t n);

  // ---- scalars ----
  uint8_t ReadByte();
  uint16_t ReadWord();
  uint32_t ReadDword();
  int16_t ReadShort() { return static_cast<int16_t>(ReadWord()); }
  int32_t ReadInt() { return static_cast<int32_t>(ReadDword()); }  // int, LONG, BOOL
  int64_t ReadLongLong();
  uint64_t ReadULongLong() { return static_cast<uint64_t>(ReadLongLong()); }
  float ReadFloat();
  double ReadDouble();

  void WriteByte(uint8_t v);
  void WriteWord(uint16_t v);
  void WriteDword(uint32_t v);
  void WriteShort(int16_t v) { WriteWord(static_cast<uint16_t>(v)); }
  void WriteInt(int32_t v) { WriteDword(static_cast<uint32_t>(v)); }
  void WriteLongLong(int64_t v);
  void WriteULongLong(uint64_t v) { WriteLongLong(static_cast<int64_t>(v)); }
  void WriteFloat(float v);
  void WriteDouble(double v);

  // Raw bytes.
  void Read(void* out, size_t n);
  std::string ReadBytes(size_t n);
  void Write(const void* data, size_t n);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }

  // ---- counts ----
  // Reads a count and checks that `count * minElementSize` bytes are left.
  uint32_t ReadCount(size_t minElementSize = 1);
  void WriteCount(uint32_t count);

  // ---- strings (the class library's string form) ----
  // A UTF-16 string is turned into the program's text bytes (Big5).
  std::string ReadString();
  void WriteString(std::string_view text);
  // Count + strings.
  std::vector<std::string> ReadStringArray();
  void WriteStringArray(const std::vector<std::string>& texts);

  // ---- GUID section tags ----
  void WriteGuid(const CGuid& guid);
  // Reads 16 bytes; true when they are `expected`. Otherwise the bytes are
  // pushed back (also when fewer than 16 are left) and false is returned.
  bool ReadGuidTag(const CGuid& expected);
  // Reads 16 bytes without comparing (throws when fewer are left).
  CGuid ReadGuid();

  // ---- objects ----
  // Writes the object (or the null tag) with its class tag; an object
  // written before is written as a reference to it.
  void WriteObject(const CSerializable* object);
  // Reads an object: null for the null tag, else a new object that the
  // caller owns. A reference to an object already read cannot be handed out
  // a second time with ownership and throws kBadIndex; callers that share
  // objects use ReadObjectShared.
  std::unique_ptr<CSerializable> ReadObject();
  // As ReadObject, but a reference returns the object read before. A
  // reference to an object whose own fields are still being read (the object
  // itself, or one that holds it) throws kBadIndex: shared ownership around
  // such a cycle would never be freed.
  std::shared_ptr<CSerializable> ReadObjectShared();
  // Typed forms: throw kBadClass when the object is not a T.
  template <class T>
  std::unique_ptr<T> ReadObjectAs() {
    std::unique_ptr<CSerializable> obj = ReadObject();
    if (!obj) return nullptr;
    T* typed = dynamic_cast<T*>(obj.get());
    if (!typed) throw CArchiveException(CArchiveException::kBadClass, "archive: object of unexpected class");
    obj.release();
    return std::unique_ptr<T>(typed);
  }

  // Class tag alone (the class library's WriteClass / ReadClass).
  void WriteClass(const std::string& name, uint16_t schema);
  // Returns the class name; `schema` receives the stored schema. The null
  // tag gives an empty name.
  std::string ReadClass(uint16_t* schema = nullptr);

  // Schema of the class of the object being read (valid inside Serialize).
  uint16_t GetObjectSchema() const { return m_objectSchema; }

  // ---- stream operators for fixed-width types ----
  CArchive& operator<<(uint8_t v) {
    WriteByte(v);
    return *this;
  }
  CArchive& operator<<(int8_t v) {
    WriteByte(static_cast<uint8_t>(v));
    return *this;
  }
  CArchive& operator<<(char v) {
    WriteByte(static_cast<uint8_t>(v));
    return *this;
  }
  CArchive& operator<<(uint16_t v) {
    WriteWord(v);
    return *this;
  }
  CArchive& operator<<(int16_t v) {
    WriteShort(v);
    return *this;
  }
  CArchive& operator<<(uint32_t v) {
    WriteDword(v);
    return *this;
  }
  CArchive& operator<<(int32_t v) {
    WriteInt(v);
    return *this;
  }
  CArchive& operator<<(uint64_t v) {
    WriteULongLong(v);
    return *this;
  }
  CArchive& operator<<(int64_t v) {
    WriteLongLong(v);
    return *this;
  }
  CArchive& operator<<(float v) {
    WriteFloat(v);
    return *this;
  }
  CArchive& operator<<(double v) {
    WriteDouble(v);
    return *this;
  }
  CArchive& operator<<(const std::string& v) {
    WriteString(v);
    return *this;
  }
  CArchive& operator<<(const char* v) {
    WriteString(v);
    return *this;
  }
  CArchive& operator<<(const CGuid& v) {
    WriteGuid(v);
    return *this;
  }

  CArchive& operator>>(uint8_t& v) {
    v = ReadByte();
    return *this;
  }
  CArchive& operator>>(int8_t& v) {
    v = static_cast<int8_t>(ReadByte());
    return *this;
  }
  CArchive& operator>>(char& v) {
    v = static_cast<char>(ReadByte());
    return *this;
  }
  CArchive& operator>>(uint16_t& v) {
    v = ReadWord();
    return *this;
  }
  CArchive& operator>>(int16_t& v) {
    v = ReadShort();
    return *this;
  }
  CArchive& operator>>(uint32_t& v) {
    v = ReadDword();
    return *this;
  }
  CArchive& operator>>(int32_t& v) {
    v = ReadInt();
    return *this;
  }
  CArchive& operator>>(uint64_t& v) {
    v = ReadULongLong();
    return *this;
  }
  CArchive& operator>>(int64_t& v) {
    v = ReadLongLong();
    return *this;
  }
  CArchive& operator>>(float& v) {
    v = ReadFloat();
    return *this;
  }
  CArchive& operator>>(double& v) {
    v = ReadDouble();
    return *this;
  }
  CArchive& operator>>(std::string& v) {
    v = ReadString();
    return *this;
  }

  // Most class and object entries one archive accepts (hostile-input bound).
  static constexpr uint32_t kMaxMapCount = 0x3FFFFFFE;

 private:
  struct LoadEntry {
    bool isClass = false;
    std::string className;
    uint16_t schema = 0;
    std::shared_ptr<CSerializable> object;  // kept only for ReadObjectShared
    bool reading = false;                   // its Serialize has not returned yet
  };

  void NeedLoad(const char* what) const;
  void NeedStore(const char* what) const;
  void Need(size_t n, const char* what) const;
  uint32_t ReadStringLength(bool& unicode);
  void WriteIndexTag(uint32_t index, bool isClass);
  // Reads a class or object tag. Returns the load-array index of a class
  // (new or known) in classIndex, or an object reference in objectIndex.
  enum class TagKind { kNull, kClass, kObjectRef };
  TagKind ReadTag(uint32_t& index, uint16_t& schema);
  void ReadObjectImpl(bool shared, std::unique_ptr<CSerializable>& owned, std::shared_ptr<CSerializable>& sharedOut);

  Mode m_mode;
  std::string m_data;
  size_t m_pos = 0;
  uint16_t m_objectSchema = 0xFFFF;
  int m_depth = 0;
  // Storing: class names and objects -> index.
  std::unordered_map<std::string, uint32_t> m_storeClasses;
  std::unordered_map<const CSerializable*, uint32_t> m_storeObjects;
  uint32_t m_storeCount = 1;
  // Loading: index -> entry (index 0 is the null entry).
  std::vector<LoadEntry> m_load;
};
