// The child frame's drawing tool bar: the edit commands of a full page in
// edit mode (tools, grid, format brush, alignment, spacing, sizes).
#pragma once

class CCVToolBar;

// Ctrl+Alt+E: the full page's edit mode on and off.
inline constexpr int kCmdAllowEditing = 11100;

// Adds the buttons in the bar's order, each with its text and tool tip.
void FillDrawToolBar(CCVToolBar& bar);
