#include "settings/ui/language_follower.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/strings.h"
#include "settings/app_settings.h"

CLanguageFollower::CLanguageFollower(CAppSettings& settings) : m_settings(settings), m_nLanguage(settings.m_nLanguage) {
  m_nSubscription =
      settings.Subscribe("General", "Language", [this](const CAppSettings& changed) { OnGeneral(changed); });
}

CLanguageFollower::~CLanguageFollower() { m_settings.Unsubscribe(m_nSubscription); }

void CLanguageFollower::OnGeneral(const CAppSettings& settings) {
  if (settings.m_nLanguage == m_nLanguage) return;
  m_nLanguage = settings.m_nLanguage;
  SetUiLanguage(m_nLanguage);
  ++m_nBroadcasts;
  // At once, not posted: the caller's next line may already read a text.
  // A window may close another as it retranslates, so each is guarded.
  QList<QPointer<QWidget>> windows;
  for (QWidget* window : QApplication::topLevelWidgets()) windows.append(window);
  for (const QPointer<QWidget>& window : windows) {
    if (!window) continue;
    QEvent event(QEvent::LanguageChange);
    QCoreApplication::sendEvent(window, &event);
  }
}
