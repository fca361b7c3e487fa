/*
 * Ties the registration of the portfolio and AHDiff page classes to one object: its constructor
 * makes both scoped classes with the same view host, and the defaulted destructor lets them go.
 */
#include "app/ui/portfolio_wiring.h"

#include "pages/ahdiff/ui/ahdiff_view.h"
#include "pages/portfolio/ui/portfolio_view.h"

CPortfolioPageParts::CPortfolioPageParts(IViewHost& viewHost)
    : m_portfolioClass(std::make_unique<CScopedViewClass>(CCorvantiViewPortfolio::kClassName,
                                                          CScopedViewClass::Make<CCorvantiViewPortfolio>(viewHost))),
      m_ahDiffClass(std::make_unique<CScopedViewClass>(CCorvantiViewAHDiff::kClassName,
                                                       CScopedViewClass::Make<CCorvantiViewAHDiff>(viewHost))) {}

CPortfolioPageParts::~CPortfolioPageParts() = default;
