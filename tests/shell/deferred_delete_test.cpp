#include "shell/deferred_delete.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace CV_TEST_NS {

using namespace std::chrono_literals;

// Counts its deletions and the thread that ran them.
struct Tracked {
  explicit Tracked(std::atomic<int>& deletions, std::thread::id* deletedOn = nullptr)
      : m_deletions(deletions), m_deletedOn(deletedOn) {}
  virtual ~Tracked() {
    if (m_deletedOn) *m_deletedOn = std::this_thread::get_id();
    ++m_deletions;
  }
  std::atomic<int>& m_deletions;
  std::thread::id* m_deletedOn;
};

// Waits up to `limit` for `done`.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 5000ms) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(DeferredDeleteQueue, WorkerDeletesOnItsOwnThread) {
  CDeferredDeleteQueue queue(1ms);
  std::atomic<int> deletions{0};
  std::thread::id deletedOn;
  for (int i = 0; i < 5; ++i) queue.Add(new Tracked(deletions, i == 0 ? &deletedOn : nullptr));
  EXPECT_TRUE(WaitFor([&] { return deletions == 5; }));
  EXPECT_EQ(queue.GetPendingCount(), 0u);
  EXPECT_NE(deletedOn, std::this_thread::get_id());
}

TEST(DeferredDeleteQueue, OneObjectPerCycle) {
  // A long cycle: hand-overs wait for the next cycle, not for the worker to
  // be woken by them.
  CDeferredDeleteQueue queue(10s);
  std::atomic<int> deletions{0};
  // Once its first cycle is done the worker sleeps until the next one (a
  // fixed pause would race a worker that starts late on a busy machine).
  ASSERT_TRUE(WaitFor([&] { return queue.GetCycleCount() >= 1; }));
  for (int i = 0; i < 3; ++i) queue.Add(new Tracked(deletions));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(deletions, 0);
  EXPECT_EQ(queue.GetPendingCount(), 3u);
  queue.Stop();  // wakes the worker, which ends; Stop frees the rest
  EXPECT_EQ(deletions, 3);
}

TEST(DeferredDeleteQueue, StopDeletesWhatIsQueuedAndLaterAddsDeleteAtOnce) {
  std::atomic<int> deletions{0};
  CDeferredDeleteQueue queue(10s);
  for (int i = 0; i < 100; ++i) queue.Add(new Tracked(deletions));
  queue.Stop();
  EXPECT_EQ(deletions, 100);
  EXPECT_EQ(queue.GetPendingCount(), 0u);
  std::thread::id deletedOn;
  queue.Add(new Tracked(deletions, &deletedOn));
  EXPECT_EQ(deletions, 101);
  EXPECT_EQ(deletedOn, std::this_thread::get_id());
  queue.Stop();  // a second Stop does nothing
  EXPECT_EQ(deletions, 101);
}

TEST(DeferredDeleteQueue, SameObjectTwiceIsDeletedOnce) {
  std::atomic<int> deletions{0};
  {
    CDeferredDeleteQueue queue(10s);
    auto* object = new Tracked(deletions);
    queue.Add(object);
    queue.Add(object);
    EXPECT_EQ(queue.GetPendingCount(), 1u);
  }  // the destructor stops the queue
  EXPECT_EQ(deletions, 1);
}

TEST(DeferredDeleteQueue, RecordQueuesAreMovedOut) {
  CDeferredDeleteQueue queue(10s);
  // A worker that starts late would take the first hand-over at once.
  ASSERT_TRUE(WaitFor([&] { return queue.GetCycleCount() >= 1; }));
  std::deque<std::string> records{"a", "b", "c"};
  queue.Add(&records, CDeferredDeleteQueue::kRecordQueue);
  EXPECT_TRUE(records.empty());  // the caller keeps its queue, emptied
  std::deque<int> empty;
  queue.Add(&empty, CDeferredDeleteQueue::kSecondRecordQueue);  // an empty queue is still handed over
  EXPECT_EQ(queue.GetPendingCount(), 2u);
  records.push_back("still usable");

  std::atomic<int> deletions{0};
  auto* object = new Tracked(deletions);
  queue.Add(object, 7);                                   // unknown kind: ignored
  queue.Add(object, CDeferredDeleteQueue::kRecordQueue);  // not a record queue: ignored
  EXPECT_EQ(queue.GetPendingCount(), 2u);
  queue.Stop();
  EXPECT_EQ(deletions, 0);
  delete object;
  EXPECT_EQ(records.size(), 1u);
}

TEST(DeferredDeleteQueue, ManyThreadsAddWhileTheWorkerDeletes) {
  std::atomic<int> deletions{0};
  CDeferredDeleteQueue queue(0ms);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) queue.Add(new Tracked(deletions));
    });
  // Stop races with the adders: each object is deleted exactly once,
  // queued or at once.
  std::this_thread::sleep_for(2ms);
  std::thread stopper([&] { queue.Stop(); });
  for (auto& th : threads) th.join();
  stopper.join();
  EXPECT_EQ(deletions, 1000);
}

TEST(DeferredDeleteQueue, TheProgramsQueueIsOne) {
  CDeferredDeleteQueue* queue = CDeferredDeleteQueue::GetInstance();
  EXPECT_EQ(queue, CDeferredDeleteQueue::GetInstance());
  std::atomic<int> deletions{0};
  queue->Add(new Tracked(deletions));
  EXPECT_TRUE(WaitFor([&] { return deletions == 1; }));
}
}  // namespace CV_TEST_NS
