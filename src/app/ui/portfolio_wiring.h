// The portfolio and A/H pages in the composed program: their view classes.
#pragma once

#include <memory>

#include "shell/ui/view/view_registry.h"

class IViewHost;

class CPortfolioPageParts {
 public:
  // The views ask `viewHost` (it outlives the parts).
  explicit CPortfolioPageParts(IViewHost& viewHost);
  ~CPortfolioPageParts();
  CPortfolioPageParts(const CPortfolioPageParts&) = delete;
  CPortfolioPageParts& operator=(const CPortfolioPageParts&) = delete;

 private:
  std::unique_ptr<CScopedViewClass> m_portfolioClass;
  std::unique_ptr<CScopedViewClass> m_ahDiffClass;
};
