// The forex page's strings.
#pragma once

#include <string>

enum EForexText {
  kIdsForexFileRefused = 10350,
  kIdsItemRefused = 10360,
  kIdsItemUnavailable = 10362,
  kIdsForexProperty = 10364,
};

void RegisterForexStrings();
// The text of `id` with its "%s" replaced by `code`.
std::string ForexText(int id, const std::string& code = {});
