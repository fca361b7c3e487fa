// Dialog layouts are given in dialog units: a quarter of the dialog font's
// average character width across, an eighth of its height down.
#pragma once

#include <QtCore/QSize>

class QWidget;

// Pixels of `x` by `y` dialog units in the widget's font.
QSize DialogUnits(const QWidget& widget, int x, int y);
// Places `child` at `x`, `y` with size `w` by `h`, all in dialog units of
// `dialog`.
void PlaceInDialogUnits(QWidget& dialog, QWidget& child, int x, int y, int w, int h);
