// The child frame's page commands and split layouts.
#include <string>
#include <vector>

#include "shell/ui/frame/corvanti_frame.h"

bool CCorvantiFrame::OpenPageFile(const std::string&, const std::string&) { return false; }
bool CCorvantiFrame::OpenChart(const std::string&, CCorvantiView*, bool) { return false; }
bool CCorvantiFrame::ActivateViewFor(const std::string&, CCorvantiView*) { return false; }
bool CCorvantiFrame::OpenOptionPage(const std::string&, const std::string&) { return false; }
bool CCorvantiFrame::OpenOptionForSymbol(const std::string&) { return false; }
bool CCorvantiFrame::OpenMonitor(const std::vector<std::string>&) { return false; }
bool CCorvantiFrame::ActivateViewOfClass(const std::string&) { return false; }
bool CCorvantiFrame::ActivateFilterView() { return false; }
bool CCorvantiFrame::EnterSymbol(const std::string&) { return false; }
bool CCorvantiFrame::SplitActiveTab(int, int) { return false; }
void CCorvantiFrame::NewChart() {}
void CCorvantiFrame::PlaceOpenFilePopup() {}
CCorvantiView* CCorvantiFrame::CreateViewForKind(int) { return nullptr; }
int CCorvantiFrame::GetClassCaption(const std::string&) { return 16585; }
bool CCorvantiFrame::OnPageCommand(int) { return false; }
