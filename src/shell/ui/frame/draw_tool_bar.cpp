/*
 * Fills a tool bar from a fixed table, in table order, with text-only buttons and separators. Each
 * button's command number is stored as a property on its action, where the bar's handling can read
 * it back; nothing is connected here.
 */
#include "shell/ui/frame/draw_tool_bar.h"

#include <QtWidgets/QToolButton>

#include "shell/ui/bars/cv_tool_bar.h"

namespace {

// One row of the bar. In a gap row the texts are null and are not used; a checkable button keeps
// its pressed state after a click.
struct DrawToolButton {
  int command;  // 0: a gap
  const char* label;
  const char* tip;
  bool checkable;
};

// The full texts are the tool tips; the buttons carry short labels.
constexpr DrawToolButton kDrawToolButtons[] = {
    {8000, "Sel", "Select Gadget", true},   {8001, "Draw", "Select Draw Tool", true},
    {8002, "Chi", "Chinese Version", true}, {0, nullptr, nullptr, false},
    {8003, "Line", "Line", true},           {8004, "Box", "Box", true},
    {8005, "Sym", "Symbol", true},          {8021, "Item", "Item Field Object", true},
    {8007, "Stat", "Static", true},         {8008, "View", "Text Page", true},
    {8022, "Btn", "Button", true},          {8023, "List", "List", true},
    {8009, "Bmp", "Bitmap", true},          {0, nullptr, nullptr, false},
    {8010, "Grid", "Show Grid", true},      {8011, "Brush", "Format Brush", true},
    {0, nullptr, nullptr, false},           {8012, "AL", "Align Left", false},
    {8013, "AR", "Align Right", false},     {8014, "AT", "Align Top", false},
    {8015, "AB", "Align Bottom", false},    {8016, "SpA", "Space Across", false},
    {8017, "SpD", nullptr, false},          {8018, "SW", "Same Width", false},
    {8019, "SH", "Same Height", false},     {8020, "SS", "Same Size", false},
};

}  // namespace

void FillDrawToolBar(CCVToolBar& bar) {
  bar.setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const DrawToolButton& button : kDrawToolButtons) {
    // Tested first, so that a gap row ends here and its null label never becomes a button.
    if (button.command == 0) {
      bar.addSeparator();
      continue;
    }
    QAction* action = bar.addAction(QString::fromLatin1(button.label));
    action->setProperty(CCVToolBar::kCommandProperty, button.command);
    action->setCheckable(button.checkable);
    // Space Down has no tool tip of its own.
    action->setToolTip(button.tip ? QString::fromLatin1(button.tip) : QString());
    // Without a tip the status text stays unset, and Qt falls back to the action's label for the
    // empty tool tip.
    if (button.tip) action->setStatusTip(QString::fromLatin1(button.tip));
  }
}
