// The right-button menu pieces the news pages share: the split submenu and
// running a page's menu through the view hooks.
#pragma once

#include <QtCore/QPoint>

class QMenu;
class CCorvantiView;

// "&Split Window" with Add Right, Left, Bottom, Top and Delete.
QMenu* AddSplitWindowMenu(QMenu& menu);
// Shows the menu; the chosen command goes to the page, else to the frame.
void RunPageMenu(CCorvantiView& page, QMenu& menu, const QPoint& globalPos);
