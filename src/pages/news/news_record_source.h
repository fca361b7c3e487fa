// The views' news requests served by the news headline cache: a page
// request of a view goes into the cache's queue, and a closing view's
// requests and live watchers go with it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "history/core/timekey.h"
#include "shell/view/view_client.h"

class CHistNewsCache;

class CHistNewsRecordSource : public CNewsRecordSource {
 public:
  // The day argument of a request: 0 for the current exchange day, else the
  // day as yyyymmdd.
  static int32_t DayArgument(const CTimeKey& day);
  static bool DayFromArgument(int32_t value, CTimeKey& day);

  // `pageText` is the group ("000", "015"); `languageIndex` 0 English, 1 or
  // 2 Chinese; `mode` is passed through.
  int RequestRecords(const std::string& pageText, int32_t languageIndex, int32_t mode,
                     std::unique_ptr<CWatcher> watcher, int32_t day) override;
  int CancelClient(int32_t clientId) override;
};
