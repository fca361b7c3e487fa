#include "shell/view/view_archive_block.h"

#include <cmath>

namespace {

CGuid MakeTag(const char* text) {
  CGuid g;
  CGuid::Parse(text, g);
  return g;
}

double SaneRatio(double value) { return std::isfinite(value) && value > 0.0 ? value : -1.0; }

}  // namespace

const CGuid& ViewBlockLayoutTag() {
  static const CGuid tag = MakeTag("{876E08D7-0565-479E-AD7E-4C85A7A30654}");
  return tag;
}

const CGuid& ViewBlockRatioTag() {
  static const CGuid tag = MakeTag("{88D78D13-2B3F-40C7-94E6-C46FB38EE766}");
  return tag;
}

const CGuid& ViewBlockLockTag() {
  static const CGuid tag = MakeTag("{2102A7CF-506C-46F9-AF8D-2F58D9297209}");
  return tag;
}

void WriteViewArchiveBlock(CArchive& ar, const CViewArchiveBlock& block) {
  ar.WriteWord(kViewBlockVersion);
  ar.WriteGuid(ViewBlockLayoutTag());
  ar.WriteString(block.layoutText);
  ar.WriteWord(static_cast<uint16_t>(block.viewMode & 0xFFFF));
  ar.WriteGuid(ViewBlockRatioTag());
  ar.WriteDouble(block.widthRatio);
  ar.WriteDouble(block.heightRatio);
  ar.WriteGuid(ViewBlockLockTag());
  ar.WriteInt(block.symbolLocked);
}

void ReadViewArchiveBlock(CArchive& ar, CViewArchiveBlock& block) {
  CViewArchiveBlock read = block;
  const uint16_t version = ar.ReadWord();
  if (ar.ReadGuidTag(ViewBlockLayoutTag())) read.layoutText = ar.ReadString();
  if (version == kViewBlockLegacyVersion) {
    read.legacyLayout = 1;
  } else {
    // A 16-bit word widened as the class library's WORD: 0 or 1 in practice.
    read.viewMode = ar.ReadWord();
    read.legacyLayout = 0;
  }
  if (ar.ReadGuidTag(ViewBlockRatioTag())) {
    const double width = ar.ReadDouble();
    const double height = ar.ReadDouble();
    read.widthRatio = SaneRatio(width);
    read.heightRatio = SaneRatio(height);
  }
  if (ar.ReadGuidTag(ViewBlockLockTag())) read.symbolLocked = ar.ReadInt();
  block = std::move(read);
}
