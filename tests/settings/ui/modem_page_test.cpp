// The modem page: it shows the texts its owner gives it, takes the typed
// texts back on Apply and drops them on Cancel.
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>

#include "settings/ui/network_modem_page.h"
#include "settings_ui_fixture.h"

namespace CV_TEST_NS {

using settingsui::PageTest;

using ModemPageTest = PageTest;

TEST_F(ModemPageTest, ShowEditApplyCancel) {
  CNetworkModemPage page;
  EXPECT_EQ(page.Caption().toStdString(), "Modem");
  page.m_strInit = "ATZ";
  page.m_strPhone = {"21234567", "", "", "", "29876543"};
  page.ShowFields();
  EXPECT_EQ(page.InitEdit()->text().toStdString(), "ATZ");
  EXPECT_EQ(page.PhoneEdit(0)->text().toStdString(), "21234567");
  EXPECT_EQ(page.PhoneEdit(4)->text().toStdString(), "29876543");
  testsupport::GrabToPng(page, "settings_modem_page");

  page.PhoneEdit(1)->setText(QStringLiteral("31112222"));
  page.InitEdit()->setText(QStringLiteral("AT&F"));
  page.Cancel();
  EXPECT_EQ(page.InitEdit()->text().toStdString(), "ATZ");
  EXPECT_TRUE(page.PhoneEdit(1)->text().isEmpty());
  EXPECT_EQ(page.m_strPhone[1], "");

  page.PhoneEdit(1)->setText(QStringLiteral("31112222"));
  page.InitEdit()->setText(QStringLiteral("AT&F"));
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(page.m_strInit, "AT&F");
  EXPECT_EQ(page.m_strPhone, (std::array<std::string, 5>{"21234567", "31112222", "", "", "29876543"}));
}

}  // namespace CV_TEST_NS
