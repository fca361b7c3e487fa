#include "studies/framework/study.h"

// PLACEHOLDERS (helper "draw" replaces them): drawing, scale and hit tests.
void CStudy::DrawLine(CChartDC& /*dc*/, int /*line*/) {}
void CStudy::DrawLegend(CChartDC& /*dc*/, int32_t /*bar*/, bool /*useBar*/, int32_t& /*x*/, int32_t /*y*/) {}
bool CStudy::DrawLastPoints(CChartDC& /*dc*/) { return true; }
void CStudy::DrawLastSegments(CChartDC& /*dc*/) {}
void CStudy::DrawSelectionHandles(CChartDC& /*dc*/, int /*flag*/) {}
int CStudy::HitTest(CChartPoint /*point*/, int32_t /*bar*/, CStudy*& /*out*/) { return 0; }
void CStudy::CalcMinMax() {}
bool CStudy::DrawLastPoint(CChartDC& /*dc*/, int /*line*/) { return true; }
void CStudy::DrawHorizonLines(CChartDC& /*dc*/) {}
void CStudy::DrawLastSegment(CChartDC& /*dc*/, int /*line*/) {}
