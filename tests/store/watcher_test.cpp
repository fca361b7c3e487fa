/*
 * Checks how watchers are matched, removed and called, including when the list changes while a
 * broadcast is running. The list tests hand their watchers to a CWatcherList as unique_ptrs, then
 * broadcast a state and compare a shared log, which shows who was called and in what order.
 * Removal takes a temporary CNullWatcher as its key and matches it by client id. The log is
 * declared before the list, so it is still there for as long as the watchers that point to it.
 */
#include "store/watchers/watcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace CV_TEST_NS {

// Records the states it receives into a shared log, tagged with its tag.
class LogWatcher : public CNullWatcher {
 public:
  LogWatcher(int32_t id, int tag, std::vector<int>* log) : CNullWatcher(id), m_tag(tag), m_log(log) {}
  int OnConnectState(int state) override {
    // Logged before onCall runs, so a watcher that removes itself still leaves its entry. Tag 2
    // with kStateOffline (1) gives 21.
    m_log->push_back(m_tag * 10 + state);
    if (onCall) onCall();
    return 0;
  }
  std::function<void()> onCall;

 private:
  int m_tag;
  std::vector<int>* m_log;
};

// A watcher that compares a second key besides the client id.
class TaggedWatcher : public CNullWatcher {
 public:
  TaggedWatcher(int32_t id, int tag) : CNullWatcher(id), m_tag(tag) {}
  bool IsEqual(const CWatcher& other) const override {
    // The cast gives null for a watcher of another class, so a plain watcher with the same client
    // id is unequal and no tag is read from it.
    auto* o = dynamic_cast<const TaggedWatcher*>(&other);
    return o && o->GetClientId() == GetClientId() && o->m_tag == m_tag;
  }

 private:
  int m_tag;
};

TEST(Watcher, EqualityFollowsTheStoredWatcher) {
  CNullWatcher plain(7);
  TaggedWatcher tagged(7, 1);
  EXPECT_TRUE(plain.Matches(tagged));   // the plain one compares client ids only
  EXPECT_FALSE(tagged.Matches(plain));  // the tagged one also wants its tag
  EXPECT_TRUE(tagged.Matches(TaggedWatcher(7, 1)));
  EXPECT_FALSE(tagged.Matches(TaggedWatcher(7, 2)));
  EXPECT_EQ(plain.GetDebugName(), "CWatcher(7)");
}

TEST(WatcherList, RemoveTakesOnlyTheFirstMatch) {
  std::vector<int> log;
  CWatcherList list;
  EXPECT_EQ(list.Add(std::make_unique<LogWatcher>(5, 1, &log)), 1);
  EXPECT_EQ(list.Add(std::make_unique<LogWatcher>(5, 2, &log)), 2);
  EXPECT_EQ(list.Add(std::make_unique<LogWatcher>(6, 3, &log)), 3);
  list.Remove(CNullWatcher(5));
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Broadcast(kStateOffline), 2);
  EXPECT_EQ(log, (std::vector<int>{21, 31}));
  list.Remove(CNullWatcher(99));  // no match: nothing happens
  EXPECT_EQ(list.GetCount(), 2);
}

TEST(WatcherList, WatcherMayRemoveItselfOrOthersDuringBroadcast) {
  std::vector<int> log;
  CWatcherList list;
  auto first = std::make_unique<LogWatcher>(1, 1, &log);
  auto second = std::make_unique<LogWatcher>(2, 2, &log);
  // Taken before the moves below empty the unique_ptrs; the list then keeps the objects alive.
  auto* firstRaw = first.get();
  auto* secondRaw = second.get();
  list.Add(std::move(first));
  list.Add(std::move(second));
  list.Add(std::make_unique<LogWatcher>(3, 3, &log));
  list.Add(std::make_unique<LogWatcher>(4, 4, &log));
  firstRaw->onCall = [&] { list.Remove(CNullWatcher(1)); };   // itself
  secondRaw->onCall = [&] { list.Remove(CNullWatcher(3)); };  // a later one
  EXPECT_EQ(list.Broadcast(kStateOnline), 3);                 // 1, 2 and 4; the removed 3 is skipped
  EXPECT_EQ(log, (std::vector<int>{10, 20, 40}));
  EXPECT_EQ(list.GetCount(), 2);
  log.clear();
  EXPECT_EQ(list.Broadcast(kStateServerTime), 2);
  EXPECT_EQ(log, (std::vector<int>{23, 43}));
}

TEST(WatcherList, WatcherAddedDuringBroadcastWaitsForTheNextOne) {
  std::vector<int> log;
  CWatcherList list;
  auto w = std::make_unique<LogWatcher>(1, 1, &log);
  w->onCall = [&] {
    // The guard stops a second add: the first broadcast logs 10, the next one 11 and 21.
    if (list.GetCount() < 2) list.Add(std::make_unique<LogWatcher>(2, 2, &log));
  };
  list.Add(std::move(w));
  EXPECT_EQ(list.Broadcast(kStateOnline), 1);
  EXPECT_EQ(list.Broadcast(kStateOffline), 2);
  EXPECT_EQ(log, (std::vector<int>{10, 11, 21}));
}

}  // namespace CV_TEST_NS
