/*
 * Builds and edits a small bitmap inside a single byte block, with the size fields beside it
 * describing how that block is divided. Allocate sets block and fields together, and the other
 * methods find the colour table and pixels from them. An empty image has zero in every field,
 * which is why the range checks also turn away calls made before Allocate. Callers count rows from
 * the top, while the block stores the bottom row first.
 */
#include "shell/controls/dib_image.h"

#include <algorithm>

#include "platform/little_endian.h"

namespace {}  // namespace

// The old image is dropped before the size is checked, so a refused size leaves an empty image,
// not the previous one. Earlier pointers into the block must not be used after this call.
uint8_t* CDibImage::Allocate(int width, int height, int bits) {
  m_block.clear();
  m_nWidth = m_nHeight = m_nBits = m_nBytesPerRow = m_nColors = 0;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  bits = bits <= 1 ? 1 : bits <= 4 ? 4 : bits <= 8 ? 8 : 24;
  m_nWidth = width;
  m_nHeight = height;
  m_nBits = bits;
  // Rounds the row up to whole 32-bit units: 10 pixels at 4 bits are 40 bits, which take 2 units
  // or 8 bytes.
  m_nBytesPerRow = (width * bits + 31) / 32 * 4;
  m_nColors = bits == 24 ? 0 : 1 << bits;
  const size_t imageSize = static_cast<size_t>(m_nBytesPerRow) * static_cast<size_t>(height);
  // Zero filling makes the palette black, the pixels index 0, and the header fields not written
  // below 0.
  m_block.assign(kHeaderSize + static_cast<size_t>(m_nColors) * 4 + imageSize, 0);
  uint8_t* h = m_block.data();
  PutLe32(h, static_cast<uint32_t>(kHeaderSize));
  PutLe32(h + 4, static_cast<uint32_t>(width));
  PutLe32(h + 8, static_cast<uint32_t>(height));  // positive: bottom-up rows
  PutLe16(h + 12, 1);                             // planes
  PutLe16(h + 14, static_cast<uint16_t>(bits));
  PutLe32(h + 16, 0);  // no compression
  PutLe32(h + 20, static_cast<uint32_t>(imageSize));
  return m_block.data();
}

uint8_t* CDibImage::PixelData() {
  return m_block.empty() ? nullptr : m_block.data() + kHeaderSize + static_cast<size_t>(m_nColors) * 4;
}
const uint8_t* CDibImage::PixelData() const {
  return m_block.empty() ? nullptr : m_block.data() + kHeaderSize + static_cast<size_t>(m_nColors) * 4;
}

void CDibImage::SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue) {
  if (index < 0 || index >= m_nColors) return;
  uint8_t* e = ColorTable() + static_cast<size_t>(index) * 4;
  e[0] = blue;
  e[1] = green;
  e[2] = red;
  e[3] = 0;
}

CDibImage::Rgb CDibImage::GetPaletteEntry(int index) const {
  if (index < 0 || index >= m_nColors) return {};
  const uint8_t* e = ColorTable() + static_cast<size_t>(index) * 4;
  return {e[2], e[1], e[0]};
}

// In a 10-row image, y 0 gives 9 rows of offset and y 9 gives 0. Callers check y first, as a value
// outside the image would wrap or overrun.
size_t CDibImage::RowOffset(int y) const {
  return static_cast<size_t>(m_nHeight - 1 - y) * static_cast<size_t>(m_nBytesPerRow);
}

void CDibImage::SetPixel(int x, int y, uint8_t index) {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || m_nColors == 0) return;
  uint8_t* row = PixelData() + RowOffset(y);
  switch (m_nBits) {
    case 8: row[x] = index; break;
    case 4: {
      // Two pixels share a byte, the even x in the high half, so the neighbour's half is masked
      // and kept.
      uint8_t& b = row[x / 2];
      b = (x % 2 == 0) ? static_cast<uint8_t>((b & 0x0F) | ((index & 0x0F) << 4))
                       : static_cast<uint8_t>((b & 0xF0) | (index & 0x0F));
      break;
    }
    default: {
      uint8_t& b = row[x / 8];
      // The leftmost pixel is the highest bit: x 10 is byte 1, mask 0x20.
      const uint8_t mask = static_cast<uint8_t>(0x80 >> (x % 8));
      b = (index & 1) ? static_cast<uint8_t>(b | mask) : static_cast<uint8_t>(b & ~mask);
    }
  }
}

uint8_t CDibImage::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight || m_nColors == 0) return 0;
  const uint8_t* row = PixelData() + RowOffset(y);
  switch (m_nBits) {
    case 8: return row[x];
    case 4: return (x % 2 == 0) ? static_cast<uint8_t>(row[x / 2] >> 4) : static_cast<uint8_t>(row[x / 2] & 0x0F);
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
  }
}

CDibImage::Rgb CDibImage::GetColor(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return {};
  if (m_nBits == 24) {
    const uint8_t* p = PixelData() + RowOffset(y) + static_cast<size_t>(x) * 3;
    return {p[2], p[1], p[0]};
  }
  return GetPaletteEntry(GetPixel(x, y));
}

void CDibImage::TintPalette(Rgb colour, int percent) {
  percent = std::clamp(percent, 0, 100);
  auto mix = [percent](int target, int entry) {
    // The weights add up to 100, so the result stays within 0 to 255: target 200 and entry 100 at
    // 25 percent give 125. Repeated tints add up, because they start from the current entries.
    return static_cast<uint8_t>((target * percent + entry * (100 - percent)) / 100);
  };
  for (int i = 0; i < m_nColors; ++i) {
    const Rgb e = GetPaletteEntry(i);
    SetPaletteEntry(i, mix(colour.r, e.r), mix(colour.g, e.g), mix(colour.b, e.b));
  }
}

// The value is a raw byte, not a palette index: at 4 bits, 0x33 sets both pixels of a byte to
// index 3. Row padding is filled too.
void CDibImage::FillPixels(uint8_t value) {
  if (m_block.empty()) return;
  std::fill(PixelData(), m_block.data() + m_block.size(), value);
}

bool CDibImage::CopyFrom(const CDibImage& other) {
  // Without this check, Allocate would clear the block that is about to be copied.
  if (this == &other) return HasData();
  if (!other.HasData()) {
    m_block.clear();
    m_nWidth = m_nHeight = m_nBits = m_nBytesPerRow = m_nColors = 0;
    return false;
  }
  if (!Allocate(other.m_nWidth, other.m_nHeight, other.m_nBits)) return false;
  m_block = other.m_block;
  return true;
}

bool CDibImage::PaintTo(IDibDevice& device, int x, int y) const {
  if (!HasData()) return false;
  device.SetDIBitsToDevice(x, y, *this);
  return true;
}
