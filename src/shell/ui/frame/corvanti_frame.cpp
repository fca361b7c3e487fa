#include "shell/ui/frame/corvanti_frame.h"

#include "shell/holdings/holding_table.h"

CCorvantiFrame::CCorvantiFrame(CCorvantiDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document) {}
CCorvantiFrame::~CCorvantiFrame() = default;
void CCorvantiFrame::closeEvent(QCloseEvent* event) { QWidget::closeEvent(event); }
