// The base view's own block at the head of every view's archive (workspace,
// tab and page files): a version word and three GUID-tagged sections, so
// files written before a section existed still load.
#pragma once

#include <cstdint>
#include <string>

#include "platform/archive.h"

// The version word written in front of the block.
inline constexpr uint16_t kViewBlockVersion = 3;
// Blocks of the full page's old layout carry this in place of a version and
// have no view-mode word.
inline constexpr uint16_t kViewBlockLegacyVersion = 12038;

// {876E08D7-0565-479E-AD7E-4C85A7A30654}: layout text and view mode.
const CGuid& ViewBlockLayoutTag();
// {88D78D13-2B3F-40C7-94E6-C46FB38EE766}: the size ratios.
const CGuid& ViewBlockRatioTag();
// {2102A7CF-506C-46F9-AF8D-2F58D9297209}: the symbol lock.
const CGuid& ViewBlockLockTag();

// The fields the block carries.
struct CViewArchiveBlock {
  std::string layoutText;
  int32_t viewMode = 1;  // 1 default mode, 0 full mode
  int32_t legacyLayout = 0;
  double widthRatio = -1.0;  // view / child frame client size; -1 unset
  double heightRatio = -1.0;
  int32_t symbolLocked = 0;
};

// Writes the block (only the low 16 bits of the view mode).
void WriteViewArchiveBlock(CArchive& ar, const CViewArchiveBlock& block);

// Reads the block into `block`. A section whose tag is absent keeps the
// fields' values and leaves its bytes for the next reader. A ratio that is
// not a finite positive number reads as -1 (unset): a hostile file must not
// size a view by NaN or zero. Throws CArchiveException on truncated data;
// `block` is then left as it was.
void ReadViewArchiveBlock(CArchive& ar, CViewArchiveBlock& block);
