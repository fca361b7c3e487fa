#include "settings/ui/language_follower.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QLibraryInfo>
#include <QtCore/QPointer>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "platform/strings.h"
#include "settings/app_settings.h"

CLanguageFollower::CLanguageFollower(CAppSettings& settings) : m_settings(settings), m_nLanguage(settings.m_nLanguage) {
  m_nSubscription =
      settings.Subscribe("General", "Language", [this](const CAppSettings& changed) { OnGeneral(changed); });
  LoadQtTranslations(m_nLanguage);
}

CLanguageFollower::~CLanguageFollower() {
  m_settings.Unsubscribe(m_nSubscription);
  LoadQtTranslations(1);
}

void CLanguageFollower::LoadQtTranslations(int language) {
  if (m_pQtTranslator) {
    QCoreApplication::removeTranslator(m_pQtTranslator.get());
    m_pQtTranslator.reset();
  }
  const char* name = language == 2 ? "qtbase_zh_TW" : language == 3 ? "qtbase_zh_CN" : nullptr;
  if (!name || !QCoreApplication::instance()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QString::fromLatin1(name), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
  QCoreApplication::installTranslator(translator.get());
  m_pQtTranslator = std::move(translator);
}

void CLanguageFollower::OnGeneral(const CAppSettings& settings) {
  if (settings.m_nLanguage == m_nLanguage) return;
  m_nLanguage = settings.m_nLanguage;
  SetUiLanguage(m_nLanguage);
  LoadQtTranslations(m_nLanguage);
  // Qt posts its own notice of the new translations to every window; the
  // windows are told below, at once, so that notice would only tell them
  // again later.
  QCoreApplication::removePostedEvents(nullptr, QEvent::LanguageChange);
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
