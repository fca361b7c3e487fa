// The workspace file ("*.wsp"): its section tags, header values, the bounds
// its reader keeps, and its CRC-32 trailer. The file is untrusted input (it
// can arrive from the server), so every count and nesting the reader meets
// is checked against the bounds here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/archive.h"

namespace workspace {

// Leading tag of a workspace written with a CRC trailer.
extern const CGuid kWorkspaceTag;
// The child frame's block.
extern const CGuid kFrameTag;
// The application's currency-difference map.
extern const CGuid kCurrencyTag;
// The warrant flag of a tab.
extern const CGuid kWarrantTag;

inline constexpr uint32_t kMagic = 0xfc34da64u;
inline constexpr int32_t kVersion = 2;

// Bounds of what one workspace may hold.
inline constexpr size_t kMaxFileSize = 256u * 1024u * 1024u;
inline constexpr int32_t kMaxTabs = 1000;
inline constexpr uint32_t kMaxCurrencyEntries = 10000;
inline constexpr size_t kMaxTabNameLength = 1024;
// Longest workspace name the loader accepts (260 characters and more are
// refused).
inline constexpr size_t kMaxWorkspaceName = 259;

// The default workspace of the program folder.
inline constexpr const char* kDefaultName = "corvanti.wsp";

// zlib's CRC-32 of the bytes.
uint32_t Crc32(std::string_view bytes);

// The body with its 4-byte little-endian CRC trailer appended.
std::string AppendTrailer(std::string body);

// What a file's leading tag and trailer say.
struct TrailerCheck {
  bool tagged = false;      // begins with the workspace tag
  bool crcChecked = false;  // tagged and long enough to hold a trailer
  bool crcMatches = false;
  uint32_t stored = 0;
  uint32_t computed = 0;
};
TrailerCheck CheckTrailer(std::string_view file);

// A workspace name as a path: a relative name lies in `folder` (kept as it is
// when the folder is empty); an empty name stays empty. The case is kept.
std::string ResolveInFolder(const std::filesystem::path& folder, const std::string& name);

// Reads a string of the workspace's blocks; throws CArchiveException
// (kBadCount, "<what> too long") when it is longer than `maxLength`.
std::string ReadBoundedString(CArchive& ar, size_t maxLength, std::string_view what);

// Reads a 32-bit count of items of at least `minBytes` each; throws
// CArchiveException (kBadCount, `message`) when it is negative, above `max`
// or more than the bytes left could hold.
int32_t ReadBoundedCount(CArchive& ar, int32_t max, size_t minBytes, std::string_view message);

// Whether the bytes from a file's embedded items on hold such items and a
// workspace after them: a small count, an object of the class library, and
// further on the workspace's magic with a main frame block that reads.
// Bytes of anything else (a damaged file, another file) are not.
bool HoldsWorkspaceAfterEmbeddedItems(std::string_view fromItems);

}  // namespace workspace

// CRC of a file, leaving out `leaveOut` bytes at its end. 0 on success, 1006
// for an empty name, 24 when `leaveOut` is not below the file's length, else
// the system error (errno) of opening or reading it.
int FileCrc32(const std::string& fileName, uint32_t& crc, uint64_t leaveOut);

// Reads a 16-byte section tag: true on a match; otherwise (also at the end of
// the data) the bytes read are pushed back and false returned.
bool ReadSectionTag(CArchive& ar, const CGuid& expected);
