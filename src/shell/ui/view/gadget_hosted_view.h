// What a view shown inside a full page's view object does for the page:
// it sets itself up for the object once, then takes the symbols the page
// gives it (a second one where it has a series for it).
#pragma once

#include <string>

class CGadgetHostedView {
 public:
  virtual ~CGadgetHostedView() = default;
  virtual void SetupAsGadget() = 0;
  virtual void ShowGadgetSymbols(const std::string& main, const std::string& second) = 0;
};
