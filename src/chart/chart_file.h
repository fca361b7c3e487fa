// What the chart file needs of the study and trade-signal classes, which
// live above the chart: the indicators implement it and install it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/chart_file_view.h"
#include "chart/chart_signal.h"
#include "chart/chart_study.h"

class CArchive;
class CChart;
struct CChartFileRecord;
struct CChartTemplateRecord;
class CChartTool;
class IChartElementView;
class CChartStudy;
class CPriceSeries;

class CChartObjectArchive {
 public:
  virtual ~CChartObjectArchive() = default;
  // The study's block (its type code is written before it by the chart).
  virtual void StoreStudy(const CChartStudy& study, CArchive& ar) const = 0;
  // A study of the type, filled from its block; a type no class is built
  // for reads the base study block into a base study.
  virtual std::unique_ptr<CChartStudy> LoadStudy(int type, CArchive& ar) const = 0;
  // A study of the source's type bound to another chart's element and
  // series, with the source's parameters and line styles but none of its
  // alert items or notice settings; null when it cannot be copied.
  virtual std::unique_ptr<CChartStudy> CopyStudy(const CChartStudy& from, CChart* chart,
                                                 CPriceSeries* series) const = 0;
  // A trade-signal system of a kind (0 first system, 1 swing trader) with
  // its default parameters; null for a kind no class is built for.
  virtual std::unique_ptr<CTradeSignal> MakeSignal(int /*kind*/) const { return nullptr; }
};

// The archive every chart file and template reads and writes its studies and
// signals through; the indicators install it (null: none).
const CChartObjectArchive*& InstalledChartObjectArchive();

// The tool's record in `record`; false for a tool family without one.
bool StoreToolRecord(const CChartTool& tool, std::string& record);

// The blocks chart files and templates share: per pane a 32-bit count and
// each study's 16-bit type code and block; the trade signals of the price
// pane as a 32-bit count and each system's 16-bit kind and block. Studies
// and systems without a record are left out. Reading checks every count
// against the bytes left and throws for what it cannot read.
using CChartPaneStudies = std::array<CChartStudyList, 6>;
void StorePaneStudies(CArchive& ar, const CChartPaneStudies& panes);
void ReadPaneStudies(CArchive& ar, CChartPaneStudies& panes);
void StoreSignals(CArchive& ar, const CChart* priceChart);
void ReadSignals(CArchive& ar, CChartSignalList& systems);
// The signals go to the price pane's element, bound to the main series.
void AttachSignals(CChart* priceChart, CChartSignalList& systems, CPriceSeries* series, IChartElementView* view);

// The chart page's block of a workspace or page file, and the chart
// template, over the view's state. Loading expects a new view; it reads the
// whole block before it changes anything, so a cut or damaged block throws
// the archive's exception and leaves the view as it was. So does a short or
// damaged template.
class CChartFile {
 public:
  CChartFile(const CChartFileState& state, std::unique_ptr<IChartFileView> view);
  ~CChartFile();
  CChartFile(const CChartFile&) = delete;
  CChartFile& operator=(const CChartFile&) = delete;

  void Serialize(CArchive& ar);
  // The format version of the block last read (8 for what is written).
  int32_t GetFileVersion() const { return m_fileVersion; }
  // The number the next numbered comment takes.
  uint16_t GetNextCommentNumber() const;
  // The view's make-up as a template file (chart_template.cpp).
  std::string BuildTemplate();
  // `chosen`: a template the user picked, which may change the chart type,
  // scheme and period; the default template keeps them.
  void ApplyTemplateBytes(const std::string& bytes, bool chosen);

 private:
  void Store(CArchive& ar);
  void Apply(CChartFileRecord& record);
  void ApplyTemplateRecord(CChartTemplateRecord& record, bool chosen);

  CChartFileState m_state;
  std::unique_ptr<IChartFileView> m_view;
  int32_t m_fileVersion = 8;
};
