// Plain text offered on the clipboard and built only when a program asks for
// it. The text is made as bytes (Big5) by its renderer and converted to
// Unicode here, at the clipboard's edge.
#pragma once

#include <QtCore/QMimeData>
#include <functional>
#include <optional>
#include <string>

class CDelayedClipboardText : public QMimeData {
  Q_OBJECT
 public:
  using Renderer = std::function<std::string()>;
  explicit CDelayedClipboardText(Renderer renderer) : m_renderer(std::move(renderer)) {}

  QStringList formats() const override;
  // The window that offered the text goes away while the clipboard still
  // holds it: the text is rendered now and kept.
  void RenderNow() const;
  // The bytes rendered so far (none before the first request).
  const std::optional<std::string>& RenderedBytes() const { return m_bytes; }

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  mutable Renderer m_renderer;
  mutable std::optional<std::string> m_bytes;
};
