/*
 * Reads and writes one tool kind's look in the shared application settings, saving them after a
 * store or a colour repair.
 */
#include "charttools/tool_style.h"

#include "settings/app_settings.h"

CToolStyle LoadToolStyle(int styleId, std::initializer_list<int> family) {
  CAppSettings& s = AppSettings();
  const DrawingToolStyle& stored = s.m_drawingTools[static_cast<size_t>(styleId)];
  CToolStyle look{static_cast<int32_t>(stored.dwColor), stored.nWidth, stored.nStyle};
  // Valid palette indexes run from 0 to 27. The stored colour is unsigned, so a huge value can
  // turn negative in the cast, hence the second test.
  if (look.color >= 28 || look.color < 0) {
    look.color = 23;
    for (int id : family) s.m_drawingTools[static_cast<size_t>(id)].dwColor = 23;
    s.SaveDrawingToolStyles();
  }
  return look;
}

void StoreToolStyle(int styleId, const CToolStyle& look) {
  CAppSettings& s = AppSettings();
  DrawingToolStyle& stored = s.m_drawingTools[static_cast<size_t>(styleId)];
  stored.dwColor = static_cast<uint32_t>(look.color);
  stored.nWidth = look.width;
  stored.nStyle = look.style;
  s.SaveDrawingToolStyles();
}
