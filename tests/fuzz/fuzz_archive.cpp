// Fuzz target: the archive reader over arbitrary bytes. The first byte picks
// what is read: objects (of a registered class whose fields are chosen by the
// data itself, so strings, counts, GUID section tags, shared and owned child
// objects and class tags all appear nested), or plain strings, string arrays
// and counts. Only CArchiveException may leave a read; the position never
// passes the end of the data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/archive.h"

namespace {

const CGuid kSectionTag =
    CGuid::FromFields(0x12345678, 0x9abc, 0xdef0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef});

// One object whose fields the data chooses: a kind byte, then that kind's
// fields.
class CFuzzNode : public CSerializable {
 public:
  const char* GetArchiveClassName() const override { return "CFuzzNode"; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) return;
    switch (ar.ReadByte() % 7) {
      case 0: text = ar.ReadString(); break;
      case 1: {
        const uint32_t n = ar.ReadCount(2);
        for (uint32_t i = 0; i < n; ++i) shared.push_back(ar.ReadObjectShared());
        break;
      }
      case 2:
        if (ar.ReadGuidTag(kSectionTag)) value = ar.ReadDouble();
        break;
      case 3: owned = ar.ReadObject(); break;
      case 4: texts = ar.ReadStringArray(); break;
      case 5: text = ar.ReadClass(&schema); break;
      default: value = ar.ReadLongLong() + ar.ReadFloat(); break;
    }
  }

  std::string text;
  std::vector<std::string> texts;
  std::vector<std::shared_ptr<CSerializable>> shared;
  std::unique_ptr<CSerializable> owned;
  double value = 0;
  uint16_t schema = 0;
};

// A class that accepts only its own schema.
class CFuzzStrict : public CSerializable {
 public:
  const char* GetArchiveClassName() const override { return "CFuzzStrict"; }
  uint16_t GetArchiveSchema() const override { return 3; }
  void Serialize(CArchive& ar) override {
    if (ar.IsLoading()) word = ar.ReadWord();
  }
  uint16_t word = 0;
};

const bool kRegistered = RegisterArchiveClass("CFuzzNode", 1, [] { return std::make_unique<CFuzzNode>(); }) &&
                         RegisterArchiveClass(
                             "CFuzzStrict", 3, [] { return std::make_unique<CFuzzStrict>(); }, false);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || !kRegistered) return 0;
  const uint8_t mode = data[0];
  CArchive ar(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    // Every mode reads until the data runs out or is refused.
    for (int guard = 0; guard < 10000 && !ar.AtEnd(); ++guard) {
      const size_t before = ar.GetPosition();
      switch (mode % 5) {
        case 0: ar.ReadObjectShared(); break;
        case 1: ar.ReadObject(); break;
        case 2: ar.ReadString(); break;
        case 3: ar.ReadStringArray(); break;
        default: ar.ReadCount(1 + mode / 5 % 8); break;
      }
      FUZZ_CHECK(ar.GetPosition() <= ar.GetSize());
      if (ar.GetPosition() == before) break;  // a null object tag reads two bytes; nothing read is the end
    }
  } catch (const CArchiveException&) {
    FUZZ_CHECK(ar.GetPosition() <= ar.GetSize());
  }
  return 0;
}
