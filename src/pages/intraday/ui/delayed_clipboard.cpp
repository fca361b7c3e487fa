#include "pages/intraday/ui/delayed_clipboard.h"

#include "platform/ui/ui_text.h"

namespace {
const QString kPlainText = QStringLiteral("text/plain");
}

QStringList CDelayedClipboardText::formats() const { return {kPlainText}; }

void CDelayedClipboardText::RenderNow() const {
  if (m_bytes) return;
  m_bytes = m_renderer ? m_renderer() : std::string();
  // The renderer points into a window that may be gone from here on.
  m_renderer = nullptr;
}

QVariant CDelayedClipboardText::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType != kPlainText) return QMimeData::retrieveData(mimeType, type);
  RenderNow();
  return UiText(*m_bytes);
}
