// The proxy settings page: a page of the settings sheet showing the page
// copies of CProxySetting. The two check boxes switch the controls they
// govern; Apply takes the controls' values and either stores them or tells
// the user (through the prompt service) why not.
#pragma once

#include <QtWidgets/QWidget>

#include "link/connect/proxy_setting.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

class ProxySettingPage : public QWidget {
  Q_OBJECT

 public:
  // A page on the program's settings object unless another is given.
  explicit ProxySettingPage(QWidget* parent = nullptr);
  explicit ProxySettingPage(CAppSettings& settings, QWidget* parent = nullptr);

  // The page's caption in the settings sheet (string 33363).
  QString Caption() const;
  // The sheet's Apply (and OK): false when the values were refused and
  // nothing was stored.
  bool Apply();
  // The sheet's Cancel: the typed values are dropped and the controls show
  // the settings again.
  void Cancel();

  CProxySetting& Model() { return m_model; }

  // The controls, for the sheet's focus handling and the tests.
  QCheckBox* UseProxyBox() const { return m_pUseProxy; }
  QCheckBox* NeedAuthorizationBox() const { return m_pNeedAuth; }
  QLineEdit* AddressEdit() const { return m_pAddress; }
  QLineEdit* PortEdit() const { return m_pPort; }
  QLineEdit* UserNameEdit() const { return m_pUserName; }
  QLineEdit* PasswordEdit() const { return m_pPassword; }

 private slots:
  void OnUseProxyClicked();
  void OnNeedAuthorizationClicked();

 private:
  void Build();
  // Texts in the current interface language.
  void SetTexts();
  // Page fields to controls, and back.
  void ShowFields();
  void TakeFields();
  void UpdateEnabled();

  CProxySetting m_model;
  QGroupBox* m_pGroup = nullptr;
  QCheckBox* m_pUseProxy = nullptr;
  QLabel* m_pAddressLabel = nullptr;
  QLineEdit* m_pAddress = nullptr;
  QLabel* m_pPortLabel = nullptr;
  QLineEdit* m_pPort = nullptr;
  QCheckBox* m_pNeedAuth = nullptr;
  QLabel* m_pUserNameLabel = nullptr;
  QLineEdit* m_pUserName = nullptr;
  QLabel* m_pPasswordLabel = nullptr;
  QLineEdit* m_pPassword = nullptr;
};
