// The tool bar pictures, drawn here: 16 x 15 glyphs on a transparent ground.
#pragma once

#include <QtGui/QIcon>

// The glyph of a command of the frame's bars (a simple shape chosen by the
// command, in its bar's colour).
QIcon CommandGlyph(int command);
// The quick bar's connect button: a plug apart (offline, image 0) or joined
// (online, image 19).
QIcon ConnectGlyph(bool online);
