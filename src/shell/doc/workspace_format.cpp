/*
 * Tells whether bytes are a workspace file, checks and writes its checksum, and reads strings and
 * counts within limits. AppendTrailer and CheckTrailer mirror each other: the sum covers
 * everything before the last four bytes, so the tag has to be in the body before the trailer is
 * added. The loader checks the trailer first and only then cuts it off and reads the rest through
 * an archive. Failures in the bounded readers are thrown, while the checks report theirs in the
 * result.
 */
#include "shell/doc/workspace_format.h"

#include "shell/doc/main_frame_block.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace workspace {

// Part of the file format: with another value here, tagged files already written would count as
// untagged, and the loader would neither check nor cut their trailer.
const CGuid kWorkspaceTag =
    CGuid::FromFields(0x64E6997E, 0x7515, 0x4D25, {0xA2, 0x9C, 0x03, 0x50, 0x83, 0x09, 0xD0, 0x31});
const CGuid kFrameTag = CGuid::FromFields(0x9A95CF81, 0x1A52, 0x475D, {0xA9, 0x94, 0x09, 0x7F, 0x77, 0xDD, 0x17, 0xEF});
const CGuid kCurrencyTag =
    CGuid::FromFields(0xB628AA63, 0x9337, 0x4169, {0xB7, 0x24, 0xD5, 0x00, 0x20, 0xE0, 0xC6, 0x1E});
const CGuid kWarrantTag =
    CGuid::FromFields(0x8494E968, 0xBEA8, 0x4C2D, {0xA9, 0x27, 0x68, 0x1A, 0x85, 0xE6, 0x44, 0x9D});

uint32_t Crc32(std::string_view bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes a uInt length: feed large buffers in pieces.
  while (!bytes.empty()) {
    const size_t n = std::min<size_t>(bytes.size(), 1u << 30);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(n));
    bytes.remove_prefix(n);
  }
  return static_cast<uint32_t>(crc);
}

std::string AppendTrailer(std::string body) {
  const uint32_t crc = Crc32(body);
  // Low byte first whatever the machine's byte order: 0x11223344 is appended as 44 33 22 11.
  for (int i = 0; i < 4; ++i) body.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  return body;
}

TrailerCheck CheckTrailer(std::string_view file) {
  TrailerCheck check;
  const auto& tag = kWorkspaceTag.bytes;
  check.tagged =
      file.size() >= tag.size() && std::equal(tag.begin(), tag.end(), reinterpret_cast<const uint8_t*>(file.data()));
  // An untagged file returns with `crcChecked` false, which the loader takes as nothing to compare
  // and not as damage.
  if (!check.tagged || file.size() <= 4) return check;
  check.crcChecked = true;
  // Read as unsigned bytes, since a plain char of 0x80 or more could be sign-extended and spoil
  // the sum of the shifts.
  const auto* end = reinterpret_cast<const uint8_t*>(file.data() + file.size() - 4);
  check.stored = static_cast<uint32_t>(end[0]) | static_cast<uint32_t>(end[1]) << 8 |
                 static_cast<uint32_t>(end[2]) << 16 | static_cast<uint32_t>(end[3]) << 24;
  check.computed = Crc32(file.substr(0, file.size() - 4));
  check.crcMatches = check.stored == check.computed;
  return check;
}

std::string ResolveInFolder(const std::filesystem::path& folder, const std::string& name) {
  if (name.empty() || folder.empty() || std::filesystem::path(name).is_absolute()) return name;
  return (folder / name).string();
}

// The limit counts bytes, not characters, and is tested once the string has been taken from the
// archive.
std::string ReadBoundedString(CArchive& ar, size_t maxLength, std::string_view what) {
  std::string text = ar.ReadString();
  if (text.size() > maxLength) throw CArchiveException(CArchiveException::kBadCount, std::string(what) + " too long");
  return text;
}

int32_t ReadBoundedCount(CArchive& ar, int32_t max, size_t minBytes, std::string_view message) {
  const int32_t n = ar.ReadInt();
  // The sign is tested first, because a negative count cast to size_t would become huge. The
  // remaining bytes are those after the count itself: 100 items of at least 4 bytes need 400 left,
  // and 399 throws.
  if (n < 0 || n > max || static_cast<size_t>(n) * minBytes > ar.GetRemaining())
    throw CArchiveException(CArchiveException::kBadCount, std::string(message));
  return n;
}

bool HoldsWorkspaceAfterEmbeddedItems(std::string_view fromItems) {
  // Files hold none in practice; a count beyond this is no count.
  constexpr int32_t kMaxItems = 64;
  constexpr size_t kMaxClassName = 64;
  // Candidates of the magic tried, so that a file full of them stays cheap.
  constexpr int kMaxTries = 16;
  // An exception while reading the item header means the bytes are not embedded items, so it ends
  // in false and does not reach the caller.
  try {
    CArchive ar{std::string(fromItems)};
    const int32_t count = ar.ReadInt();
    if (count < 1 || count > kMaxItems) return false;
    // The first item: a new class tag, its schema and a class name.
    if (ar.ReadWord() != 0xFFFF) return false;
    ar.ReadWord();
    const uint16_t length = ar.ReadWord();
    if (length == 0 || length > kMaxClassName) return false;
    const std::string name = ar.ReadBytes(length);
    if (!std::all_of(name.begin(), name.end(), [](char c) {
          return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        }))
      return false;
    // The items' own data cannot be read here: the workspace is found after
    // them by its magic and a main frame block that reads.
    const std::string magic = {static_cast<char>(kMagic & 0xFF), static_cast<char>((kMagic >> 8) & 0xFF),
                               static_cast<char>((kMagic >> 16) & 0xFF), static_cast<char>(kMagic >> 24)};
    // The archive was built from the whole of `fromItems`, so its position just after the class
    // name is also an offset into that view.
    size_t at = ar.GetPosition();
    for (int tries = 0; tries < kMaxTries; ++tries) {
      at = fromItems.find(magic, at);
      if (at == std::string_view::npos) return false;
      try {
        CArchive rest{std::string(fromItems.substr(at + magic.size()))};
        rest.ReadInt();  // version
        CMainFrameBlock block;
        // A trial read: the block is thrown away, and only whether it gets through without an
        // exception counts.
        block.Serialize(rest);
        return true;
      } catch (const std::exception&) {
        // One byte further, or the next search would find the same place again.
        ++at;
      }
    }
  } catch (const std::exception&) {
  }
  return false;
}

}  // namespace workspace

// Sums the file in blocks, so its size does not matter for memory. An empty file gives 24 even
// with `leaveOut` 0.
int FileCrc32(const std::string& fileName, uint32_t& crc, uint64_t leaveOut) {
  if (fileName.empty()) return 1006;
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) return errno;
  int result = 0;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    result = errno;
  } else {
    const long size = std::ftell(f);
    if (size < 0) {
      result = errno;
    } else if (leaveOut >= static_cast<uint64_t>(size)) {
      result = 24;
    } else {
      std::rewind(f);
      // For 10000 bytes with 4 left out, 9996 remain and are read as 4096, 4096 and 1804.
      uint64_t left = static_cast<uint64_t>(size) - leaveOut;
      uLong value = crc32(0L, Z_NULL, 0);
      std::vector<unsigned char> block(4096);
      while (left > 0) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
        const size_t got = std::fread(block.data(), 1, want, f);
        // A short read is no failure, as the loop asks again for the rest; only a read of nothing
        // ends it early.
        if (got == 0) {
          result = std::ferror(f) ? EIO : 24;  // shrank while being read
          break;
        }
        value = crc32(value, block.data(), static_cast<uInt>(got));
        left -= got;
      }
      // The caller's `crc` is written only on success and keeps its old value on every error.
      if (result == 0) crc = static_cast<uint32_t>(value);
    }
  }
  std::fclose(f);
  return result;
}

bool ReadSectionTag(CArchive& ar, const CGuid& expected) { return ar.ReadGuidTag(expected); }
