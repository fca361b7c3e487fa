// The faces of the shaded buttons: 8-bit palette images computed from the
// system's button colours, a gradient with a little grain.
#pragma once

#include <random>

#include "shell/controls/dib_image.h"

enum EShadeKind : int { kShadeDiagonal = 1, kShadeHorizontal = 3 };

struct CShadeColors {
  CDibImage::Rgb shadow;     // button shadow
  CDibImage::Rgb face;       // button face
  CDibImage::Rgb highlight;  // button highlight
};

struct CShadeFaces {
  CDibImage normal, pressed, disabled, hot;
  CDibImage focusHorizontal;  // dotted focus line along the top and bottom
  CDibImage focusVertical;    // dotted focus line along the sides
};

struct CShadeParams {
  int kind = kShadeHorizontal;  // 1 diagonal, 3 horizontal (anything else: horizontal)
  int granularity = 8;          // 0-255: strength of the grain
  int highlightPercent = 10;    // the hot face's tint toward the highlight colour
  int colouringPercent = 0;     // the normal face's tint toward `colouring`
  CDibImage::Rgb colouring;
  int focusInset = 4;
};

// The palette ramp of every face: entries 0-128 from the shadow to the face
// colour, 128-255 from the face to the highlight colour.
void SetShadePalette(CDibImage& image, const CShadeColors& colors);

// Builds the six faces for a button of `width` × `height`. False (faces
// left empty) when the button has no area.
bool BuildShadeFaces(CShadeFaces& faces, int width, int height, const CShadeParams& params, const CShadeColors& colors,
                     std::mt19937& random);
