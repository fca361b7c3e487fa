// The chart view's file and template methods, forwarded to its file and template parts (chart_file.h,
// chart_template_commands.h).
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_face.h"

class CCorvantiViewChart;
class CArchive;
class CChartObjectArchive;
class IChartTemplateHost;

class CChartFileFace : public CChartFace<CChartFileFace> {
 public:
  void SetTemplateHost(IChartTemplateHost* host);
  IChartTemplateHost& TemplateHost() const;
  void Serialize(CArchive& ar);
  int32_t GetFileVersion() const;
  uint16_t GetNextCommentNumber() const;
  static const CChartObjectArchive*& ObjectArchive();
  void OnSaveTemplate();
  void OnApplyTemplate();
  void ApplyTemplate(const std::string& path = std::string());
  std::string BuildTemplate();
  void ApplyTemplateBytes(const std::string& bytes, bool chosen);
  void CopyDrawingTools(CCorvantiViewChart& source);
};
