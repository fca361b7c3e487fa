// A device-independent bitmap held in one block laid out as a bitmap file
// without its file header: a 40-byte info header, the colour table (4 bytes
// per entry: blue, green, red, 0) and the pixel rows, bottom-up, each padded
// to a multiple of 4 bytes. The shaded buttons keep their faces in these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CDibImage;

// Where a bitmap is drawn (a painter of the window layer): the whole image
// with its top-left corner at (x, y), pixel for pixel.
class IDibDevice {
 public:
  virtual ~IDibDevice() = default;
  virtual void SetDIBitsToDevice(int x, int y, const CDibImage& image) = 0;
};

class CDibImage {
 public:
  static constexpr size_t kHeaderSize = 40;
  // Larger images are refused: no button face comes near it, and the block
  // size stays far from overflowing.
  static constexpr int kMaxSide = 16384;

  struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
  };

  // Bits are rounded up to 1, 4, 8 or 24. Frees an older block. Returns the
  // new block, or null (and the image empty) for a size out of range.
  uint8_t* Allocate(int width, int height, int bits);
  uint8_t* PixelData();
  const uint8_t* PixelData() const;

  // Ignored for an index at or above the colour count.
  void SetPaletteEntry(int index, uint8_t red, uint8_t green, uint8_t blue);
  Rgb GetPaletteEntry(int index) const;
  // `y` counts from the top; ignored outside the image. For palette images.
  void SetPixel(int x, int y, uint8_t index);
  // The palette index at (x, y) from the top; 0 outside the image.
  uint8_t GetPixel(int x, int y) const;
  // Every palette entry moves toward `colour` by `percent` (above 100 counts
  // as 100, below 0 as 0).
  void TintPalette(Rgb colour, int percent);
  void FillPixels(uint8_t value);
  // Draws the whole image at (x, y); false (nothing drawn) when empty.
  bool PaintTo(IDibDevice& device, int x, int y) const;
  bool CopyFrom(const CDibImage& other);

  size_t ByteSize() const { return m_block.size(); }
  bool HasData() const { return !m_block.empty(); }
  const uint8_t* Block() const { return m_block.empty() ? nullptr : m_block.data(); }

  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  int GetBitsPerPixel() const { return m_nBits; }
  int GetBytesPerRow() const { return m_nBytesPerRow; }
  int GetColorCount() const { return m_nColors; }

  // The colour shown at (x, y) from the top, for drawing the image anywhere
  // (palette looked up; 24-bit pixels read directly).
  Rgb GetColor(int x, int y) const;

 private:
  uint8_t* ColorTable() { return m_block.data() + kHeaderSize; }
  const uint8_t* ColorTable() const { return m_block.data() + kHeaderSize; }
  size_t RowOffset(int y) const;  // offset of row `y` (from the top) in the pixel data

  std::vector<uint8_t> m_block;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nBits = 0;
  int m_nBytesPerRow = 0;
  int m_nColors = 0;
};
