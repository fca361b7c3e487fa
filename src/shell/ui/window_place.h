// Where top-level windows go: kept on a screen that is there, and the
// place a window keeps between runs.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QPoint>
#include <QtCore/QRect>

class QKeyEvent;
class QWidget;

// Escape closes the window as its close box does (the window's close
// handling decides whether that hides it); true when the key was Escape.
bool CloseOnEscape(QWidget& window, QKeyEvent* event);

// `rect` moved into `area`, and no larger than it.
QRect KeptInside(QRect rect, const QRect& area);
// The free area (less the desktop's panels) of the screen at `point`, else
// of the window's own screen; empty without a screen.
QRect FreeScreenArea(const QPoint& point, const QWidget& window);
// Moves the window so that its outer corner (the caption and border the
// desktop adds included) is at `at`, as far as the free screen area there
// lets the whole window show.
void MoveOnScreen(QWidget& window, const QPoint& at);

// A top-level window's place as it is kept between runs: the client
// rectangle it has when it is neither maximised nor full screen, and
// whether it was maximised. The client rectangle is what goes back, so the
// caption the desktop draws lands where it was; saving the frame's corner
// and setting it again as the client's would move the window down by its
// caption every run.

QByteArray SaveWindowPlace(const QWidget& window);
// Sets the window to a saved place, moved onto a screen that is there now
// and no larger than its free area, and maximised when it was; the caller
// shows it. False, with nothing changed, when the bytes are not a place.
bool RestoreWindowPlace(QWidget& window, const QByteArray& place);
