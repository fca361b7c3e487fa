#include "platform/ui/prompt.h"

#include <QtWidgets/QMessageBox>

bool CPromptService::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

namespace {

class CMessageBoxPrompts : public CPromptService {
 public:
  void ShowMessage(QWidget* parent, const QString& text, EPromptIcon icon) override {
    QMessageBox::Icon kind = QMessageBox::Information;
    if (icon == EPromptIcon::kWarning) kind = QMessageBox::Warning;
    if (icon == EPromptIcon::kError) kind = QMessageBox::Critical;
    QMessageBox box(kind, QStringLiteral("Corvanti"), text, QMessageBox::Ok, parent);
    box.exec();
  }
};

CPromptService* g_pPrompts = nullptr;

}  // namespace

CPromptService& GetPromptService() {
  static CMessageBoxPrompts boxes;
  return g_pPrompts ? *g_pPrompts : boxes;
}

void SetPromptService(CPromptService* service) { g_pPrompts = service; }
