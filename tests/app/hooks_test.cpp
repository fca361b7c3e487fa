// Every hook of the composed program is either set or listed, with what
// will fill it, in the one list of waiting hooks; and the helper that names
// a table's empty members names them right.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "app/waiting_hooks.h"
#include "platform/hook_fields.h"
#include "road_fixture.h"

// A named namespace, so the names the helper gives are the same in a unity
// build and alone.
namespace hooksample {

struct Inner {
  std::function<void()> notCounted;
};

struct SampleHooks {
  std::function<void()> first;
  int plain = 0;
  std::function<int(int)> second = [](int x) { return x; };
  Inner inner;
  std::function<bool(const std::string&)> third;
};

}  // namespace hooksample

namespace CV_TEST_NS {

using hooksample::SampleHooks;

TEST(HookFields, NamesEmptyFunctionMembersOnly) {
  SampleHooks hooks;
  EXPECT_EQ(UnsetHooks(hooks),
            (std::vector<std::string>{"hooksample::SampleHooks::first", "hooksample::SampleHooks::third"}));
  hooks.first = [] {};
  hooks.third = [](const std::string&) { return true; };
  EXPECT_TRUE(UnsetHooks(hooks).empty());
  hooks.second = nullptr;
  EXPECT_EQ(UnsetHooks(hooks), std::vector<std::string>{"hooksample::SampleHooks::second"});
  EXPECT_EQ(HookCount<SampleHooks>(), 5u);
}

using roadtest::ProgramTest;

TEST_F(ProgramTest, EveryEmptyHookIsListedWithItsFillerAndNoListedHookIsSet) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  const std::vector<std::string> unset = program->UnsetHooks();
  std::set<std::string> listed;
  for (const CWaitingHook& entry : WaitingHooks()) {
    EXPECT_FALSE(entry.filler.empty()) << entry.hook << " names nothing that fills it";
    EXPECT_TRUE(listed.insert(std::string(entry.hook)).second) << entry.hook << " is listed twice";
  }
  std::vector<std::string> notListed;
  for (const std::string& name : unset)
    if (!listed.count(name)) notListed.push_back(name);
  std::vector<std::string> listedButSet;
  for (const std::string& name : listed)
    if (!std::binary_search(unset.begin(), unset.end(), name)) listedButSet.push_back(name);
  std::string missing;
  for (const std::string& name : notListed) missing += "  " + name + "\n";
  EXPECT_TRUE(notListed.empty()) << "empty hooks missing from src/app/waiting_hooks.cpp:\n" << missing;
  EXPECT_TRUE(listedButSet.empty()) << "hooks listed as waiting but set:\n" << ::testing::PrintToString(listedButSet);
}

}  // namespace CV_TEST_NS
