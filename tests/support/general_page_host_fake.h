// The General settings page's host for tests: each answer the test fills
// replaces the null host's (the string table follows the language, no news
// list, no views).
#pragma once

#include <functional>

#include "settings/general_page_data.h"

namespace testsupport {

class GeneralPageHostFake final : public CNullGeneralPageHost {
 public:
  std::function<void(int language)> applyLanguage;
  std::function<bool()> newsReady;
  std::function<void()> dropNewsList;
  std::function<void()> applyLanguageToViews;

  void ApplyLanguage(int language) override {
    applyLanguage ? applyLanguage(language) : CNullGeneralPageHost::ApplyLanguage(language);
  }
  bool IsNewsReady() override { return newsReady && newsReady(); }
  void DropNewsList() override {
    if (dropNewsList) dropNewsList();
  }
  void ApplyLanguageToViews() override {
    if (applyLanguageToViews) applyLanguageToViews();
  }
};

}  // namespace testsupport
