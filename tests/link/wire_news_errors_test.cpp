// A news refusal from the server ends the news cache's page request once the
// data managers are made, and only the request it names.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "history/news/news_cache.h"
#include "link/client/server_texts.h"

namespace clienttest {
namespace CV_TEST_NS {

const std::string kRefusal = "\x7a";  // 122

class PageWatcher : public CNullWatcher {
 public:
  explicit PageWatcher(std::shared_ptr<std::vector<std::string>> log) : CNullWatcher(1), m_log(std::move(log)) {}
  int OnRecordList(const CNewsList* list, const std::string& status) override {
    m_log->push_back((list ? "list " : "null ") + status);
    return 0;
  }

 private:
  std::shared_ptr<std::vector<std::string>> m_log;
};

class WireNewsErrorsTest : public ClientTest {};

TEST_F(WireNewsErrorsTest, NewsRefusalEndsTheCachesPageRequest) {
  Services().CreateDataManagers();
  CHistNewsCache* cache = GetHistNewsCache();
  ASSERT_NE(cache, nullptr);
  ASSERT_NE(GetNewsRequestErrorSink(), nullptr);
  auto log = std::make_shared<std::vector<std::string>>();
  cache->RequestPage("000", 0, 0, std::make_unique<PageWatcher>(log), nullptr);
  ASSERT_TRUE(cache->IsPageBusy());

  // A refusal naming another request leaves the page waiting.
  FeedAndDispatch({kRefusal + "0079EHeadline not found (N1)"});
  EXPECT_TRUE(cache->IsPageBusy());
  EXPECT_TRUE(log->empty());

  const std::string id = std::to_string(CHistNewsCache::kFirstPageId);
  FeedAndDispatch({kRefusal + "00" + id + "EHeadline not found" + std::string(30, ' ') + "(N1)"});
  EXPECT_FALSE(cache->IsPageBusy());
  EXPECT_EQ(*log, (std::vector<std::string>{"null Headline not found"}));
}

TEST_F(WireNewsErrorsTest, ReceiverIsWithdrawnWithTheRunTimeAndAnotherIsKept) {
  class Other : public CNewsRequestErrorSink {
   public:
    void OnRequestError(uint16_t, const std::string&) override {}
  } other;
  Services().CreateDataManagers();
  CNewsRequestErrorSink* installed = GetNewsRequestErrorSink();
  ASSERT_NE(installed, nullptr);
  TearDownDataManagers();
  runTime.reset();
  EXPECT_EQ(GetNewsRequestErrorSink(), nullptr);

  // A receiver set before the managers are made is not replaced.
  runTime = std::make_unique<CLinkRunTime>();
  SetNewsRequestErrorSink(&other);
  Services().CreateDataManagers();
  EXPECT_EQ(GetNewsRequestErrorSink(), &other);
  TearDownDataManagers();
  runTime.reset();
  EXPECT_EQ(GetNewsRequestErrorSink(), &other);
  SetNewsRequestErrorSink(nullptr);
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
