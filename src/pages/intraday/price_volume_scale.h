// The figures of the price/volume bar chart: the volume axis rounded up to a
// value with a short label, the axis and total texts, and the width of one
// bar segment.
#pragma once

#include <string>

// Rounds `maximum` up: to a multiple of 4 below 10000 (label "%.0f "), to
// whole thousands below 1000000 ("%dK "), else to whole millions ("%dM ").
void RoundAxisMaximum(double& maximum, std::string& label);
// "%.01f" below 10000, "%.01fK" of thousands below 1000000, else "%.01fM".
std::string BarVolumeText(double value);
// Pixels of a segment: the volume times pixels per unit, truncated, and at
// least 1 for any positive volume.
int BarSegmentWidth(double volume, double pixelsPerUnit);
