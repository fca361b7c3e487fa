// A top-level window's place as it is kept between runs: the client
// rectangle it has when it is neither maximised nor full screen, and
// whether it was maximised. The client rectangle is what goes back, so the
// caption the desktop draws lands where it was; saving the frame's corner
// and setting it again as the client's would move the window down by its
// caption every run.
#pragma once

#include <QtCore/QByteArray>

class QWidget;

QByteArray SaveWindowPlace(const QWidget& window);
// Sets the window to a saved place, moved onto a screen that is there now
// and no larger than its free area, and maximised when it was; the caller
// shows it. False, with nothing changed, when the bytes are not a place.
bool RestoreWindowPlace(QWidget& window, const QByteArray& place);
