// Bitmap files written by hand from the file layout, shared by the reader's
// and the drawing helpers' tests.
#pragma once

namespace bitmaptest {

// 2 x 2, 24 bits, bottom-up: bottom row blue, green; top row red, white.
inline const char* const k24Bit =
    "42 4D 46 00 00 00 00 00 00 00 36 00 00 00"  // "BM", size 70, pixels at 54
    "28 00 00 00 02 00 00 00 02 00 00 00 01 00 18 00"
    "00 00 00 00 10 00 00 00 13 0B 00 00 13 0B 00 00 00 00 00 00 00 00 00 00"
    "FF 00 00 00 FF 00 00 00"   // bottom row (blue, green, blue-green-red order) + 2 pad
    "00 00 FF FF FF FF 00 00";  // top row: red, white

// 3 x 1, 1 bit, core header: colour 0 blue, colour 1 red; pixels 1 0 1.
inline const char* const kCore1Bit =
    "42 4D 24 00 00 00 00 00 00 00 20 00 00 00"
    "0C 00 00 00 03 00 01 00 01 00 01 00"
    "FF 00 00  00 00 FF"
    "A0 00 00 00";

}  // namespace bitmaptest
