// The chart view's data export and printing, forwarded to its export and print parts (chart_export.h, chart_print.h).
#pragma once

#include <cstdint>
#include <string>

#include "chart/chart_dc.h"
#include "chart/chart_face.h"

class CCorvantiViewChart;
// A forward declaration is enough for this type and the two after it, since the class below uses
// them only through references and pointers.
struct CChartPrintInfo;
struct CChartPrintState;
class IChartExportHost;

// Adds no data members of its own, and passes itself to its base as the template argument.
class CChartPrintingFace : public CChartFace<CChartPrintingFace> {
 public:
  int ExportText(const std::string& path, const std::string& extension, int n);
  int ExportDataFile(const std::string& path, int n);
  int ExportTsText(const std::string& path, int n, int mode);
  void OnExportData();
  bool OnUpdateExportData() const;
  void SetExportHost(IChartExportHost* host);
  IChartExportHost& ExportHost() const;
  int GetPrintRowCount() const;
  void OnBeginPrinting(CChartDC& dc, CChartPrintInfo& info);
  void OnPrint(CChartDC& dc, CChartPrintInfo& info);
  bool PrintChart(CChartDC& dc, const CChartPrintInfo& info);
  void PrintDataRows(CChartDC& dc, const CChartPrintInfo& info);
  // The reference is not const, so a caller can change the state through it, callbacks included.
  CChartPrintState& GetPrintState();
};
