/*
 * Checks that the item gadget's dialog takes its controls from the gadget's properties when built
 * and writes them back in ApplyTo. UnifiedType holds the style in its first character, L for
 * logical, P for physical and # for tabled, and the rest names the field within that style.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/ui/item_gadget_dlg.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

TEST(ItemGadgetDlgTest, OpensOnTheStoredFieldAndOkWritesItBack) {
  CItemGadget gadget;
  gadget.SetProperty("Name", "Last");
  gadget.SetProperty("UnifiedType", "L133");
  gadget.SetProperty("Justify", "2");
  CItemGadgetDlg dialog(gadget);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Item Object Properties"));
  EXPECT_EQ(dialog.GetStyle(), CItemGadgetDlg::kLogical);
  EXPECT_EQ(dialog.FieldList()->currentText(), QStringLiteral("L.Trade"));
  EXPECT_EQ(dialog.JustifyList()->currentText(), QStringLiteral("RIGHT"));
  // Shown before the visibility checks, because isVisible is false for a child of a window that is
  // not shown.
  dialog.show();
  testsupport::GrabToPng(dialog, "fullpage_item_gadget_dialog");
  EXPECT_TRUE(dialog.FieldList()->isVisible());
  EXPECT_FALSE(dialog.TypeEdit()->isVisible());

  dialog.ApplyTo(gadget);
  EXPECT_EQ(gadget.GetProperty("UnifiedType"), "L133");
  EXPECT_EQ(gadget.GetProperty("Justify"), "2");
  EXPECT_EQ(gadget.GetProperty("Name"), "Last");

  // "NONO" and "CENTRE" both store centre.
  dialog.JustifyList()->setCurrentText(QStringLiteral("NONO"));
  dialog.ApplyTo(gadget);
  EXPECT_EQ(gadget.GetProperty("Justify"), "6");
}

TEST(ItemGadgetDlgTest, EachStyleKeepsItsOwnTextWhileTheUserSwitches) {
  CItemGadget gadget;
  gadget.SetProperty("UnifiedType", "#1234");
  CItemGadgetDlg dialog(gadget);
  ASSERT_EQ(dialog.GetStyle(), CItemGadgetDlg::kTabled);
  EXPECT_EQ(dialog.TypeEdit()->text(), QStringLiteral("1234"));
  // One line edit serves both the physical and the tabled style, so switching has to put one text
  // away and bring the other back.
  dialog.SetStyle(CItemGadgetDlg::kPhysical);
  EXPECT_TRUE(dialog.TypeEdit()->text().isEmpty());
  dialog.TypeEdit()->setText(QStringLiteral("99"));
  dialog.SetStyle(CItemGadgetDlg::kTabled);
  EXPECT_EQ(dialog.TypeEdit()->text(), QStringLiteral("1234"));
  dialog.SetStyle(CItemGadgetDlg::kLogical);
  dialog.FieldList()->setCurrentIndex(1);  // "Bid"
  dialog.SetStyle(CItemGadgetDlg::kPhysical);
  EXPECT_EQ(dialog.TypeEdit()->text(), QStringLiteral("99"));
  dialog.ApplyTo(gadget);
  EXPECT_EQ(gadget.GetProperty("UnifiedType"), "P99");
  // The list choice outlived the switch to physical, so index 1 is now stored as "L129" in place
  // of "P99".
  dialog.SetStyle(CItemGadgetDlg::kLogical);
  dialog.ApplyTo(gadget);
  EXPECT_EQ(gadget.GetProperty("UnifiedType"), "L129");
}

}  // namespace CV_TEST_NS
