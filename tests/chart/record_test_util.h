// What the record tests share: the record page's texts in the page's
// field order, and a framer that keeps what is sent.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_record.h"
#include "link/session/link_framer.h"

namespace recordtest {

// A plain-mode framer that keeps every record with its request id.
class RecordingFramer : public CLinkFramer {
 public:
  RecordingFramer() : CLinkFramer(nullptr) {}
  int Receive(void*, int&) override { return kFrameNone; }
  int Send(const void* data, int length) override {
    sent.emplace_back(GetSendTag(), std::string(static_cast<const char*>(data), static_cast<size_t>(length)));
    return 1;
  }
  int SendText(const char* text) override { return Send(text, static_cast<int>(std::strlen(text))); }
  std::vector<std::pair<uint16_t, std::string>> sent;
};

inline CChartRecordValues Page(std::string open, std::string high, std::string low, std::string close, std::string vol,
                               std::string turnover, std::string interest) {
  CChartRecordValues v;
  v.open = std::move(open);
  v.high = std::move(high);
  v.low = std::move(low);
  v.close = std::move(close);
  v.totalVolume = std::move(vol);
  v.totalTurnover = std::move(turnover);
  v.openInterest = std::move(interest);
  return v;
}

}  // namespace recordtest
