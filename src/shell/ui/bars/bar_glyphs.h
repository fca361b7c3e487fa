// The pictures of the frame's commands. A command whose meaning has a name
// in the desktop's icon theme shows the theme's icon; every command has a
// glyph of its own, drawn here, for desktops without that icon.
#pragma once

#include <QtGui/QIcon>

// The icon of a command of the frame's bars and menus: the theme's icon
// where one fits, else the command's own glyph.
QIcon CommandIcon(int command);
// The theme's name for a command's icon; null when none fits.
const char* CommandThemeIcon(int command);
// The command's own glyph (16 x 16, also drawn at 32 x 32); a plain page
// for a command without a glyph of its own.
QIcon CommandGlyph(int command);
// True when the command has a glyph of its own.
bool HasCommandGlyph(int command);
// The quick bar's connect button: a plug apart (offline, image 0) or joined
// (online, image 19).
QIcon ConnectGlyph(bool online);
// A favourites bar button by its image (0 forex, 1 monitor, 2 chart, 3 full
// page, 4 tab file, 5 any other file).
QIcon FavouriteGlyph(int image);
