/*
 * Checks the log writer, its scoped timer and its masking of secrets, then the table of texts
 * looked up by id and language. Log lines are caught either by a hook that appends them to a local
 * vector or by reading cvlog.txt back from a temporary home. The hook and the timer clock capture
 * locals by reference, so they are taken out before those locals go. The text test changes a
 * shared language and table, and its steps build on one another.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <thread>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Slurp;
using testsupport::TempHome;

const std::regex kLine(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : .*)");

TEST(Log, LineFormatAndTimer) {
  std::vector<std::string> lines;
  SetLogHook([&](const std::string& l) { lines.push_back(l); });
  auto now = std::chrono::steady_clock::now();
  auto step = std::chrono::milliseconds(0);
  // The clock moves on by step at each reading, so a timer's start and end lie one step apart
  // whatever the real time: 125 ms for "load", nothing for "quick".
  SetScopedTimerClock([&] { return now += step; });
  WriteLog("hello\n");
  WriteLog("no line end");
  WriteLog("100% done %s %n");  // a message is never a format
  {
    step = std::chrono::milliseconds(125);
    CScopedTimer t("load", 1);
  }
  {
    CScopedTimer off("quiet", 0);  // disabled: no line however long it took
  }
  {
    step = std::chrono::milliseconds(0);
    CScopedTimer quick("quick", 1);  // under a millisecond: no line
  }
  SetScopedTimerClock({});
  SetLogHook(nullptr);
  ASSERT_EQ(lines.size(), 4u);
  // Every line is the time, " : ", the message and a line end: a message
  // with a line end of its own (as the timer's) is followed by an empty line.
  EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} : hello\n\n)")));
  // The time takes 19 characters (10 for the date, a blank, 8 for the clock); without it the rest
  // can be compared exactly.
  EXPECT_EQ(lines[1].substr(19), " : no line end\n");
  EXPECT_EQ(lines[2].substr(19), " : 100% done %s %n\n");
  EXPECT_EQ(lines[3].substr(19), " :  TIMER --- load:  125 ms\n\n");
}

TEST(Log, LongMessagesAreCut) {
  std::vector<std::string> lines;
  SetLogHook([&](const std::string& l) { lines.push_back(l); });
  WriteLog(std::string(3000, 'x'));
  SetLogHook(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  // 19 for the time, 3 for " : ", 2047 of the message and the line end make 2070 bytes; the other
  // 953 characters are dropped.
  EXPECT_EQ(lines[0].size(), 19u + 3u + 2047u + 1u);
}

TEST(Log, SecretsAreMasked) {
  // An authorization header is masked up to its line end, blanks included, while a password value
  // ends at a blank, ";" or "&". Names match in any case, and the text around the value stays as
  // it was.
  const std::pair<const char*, const char*> cases[] = {
      {"CONNECT q:443 HTTP/1.0\r\nProxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n\r\n",
       "CONNECT q:443 HTTP/1.0\r\nProxy-Authorization: ****\r\n\r\n"},
      {"authorization:Bearer abc def", "authorization:****"},
      {"login user=bob password=hunter2 port=8", "login user=bob password=**** port=8"},
      {"PWD: s3cret;next", "PWD: ****;next"},
      {"Passwd = x&y=1", "Passwd = ****&y=1"},
      {"password changed", "password changed"},  // no value: nothing to hide
      {"mypassword=abc", "mypassword=abc"},      // another word
      {"password=", "password="},
  };
  for (auto [in, want] : cases) EXPECT_EQ(MaskSecrets(in), want) << in;

  std::vector<std::string> lines;
  SetLogHook([&](const std::string& l) { lines.push_back(l); });
  // WriteLog does the masking itself, before the line reaches the hook.
  WriteLog("proxy login password=hunter2");
  SetLogHook(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].find("hunter2"), std::string::npos);
}

TEST(Log, ALargeFileRestartsBeforeTheNextLine) {
  TempHome home;
  const fs::path log = home.Path() / "cvlog.txt";
  // A 10000-byte file grows; a 10001-byte one starts afresh.
  testsupport::Put(log, std::string(10000, 'a'));
  WriteLog("one");
  // The limit is tested on the size before the append, so a file of exactly 10000 bytes may end
  // above it, here at 10026.
  EXPECT_EQ(fs::file_size(log), 10000u + 19u + 3u + 3u + 1u);
  testsupport::Put(log, std::string(10001, 'a'));
  WriteLog("two");
  EXPECT_EQ(Slurp(log).substr(19), " : two\n");
}

TEST(Log, FileRestartsPastTenThousandBytes) {
  TempHome home;
  const fs::path log = home.Path() / "cvlog.txt";
  const std::string text(80, 'a');  // 19 + 3 + 80 + 1 = 103 bytes a line
  for (int i = 0; i < 97; ++i) WriteLog(text);
  EXPECT_EQ(fs::file_size(log), 97u * 103u);  // 9991: not past the limit yet
  WriteLog(text);                             // appended: 10094
  EXPECT_EQ(fs::file_size(log), 98u * 103u);
  WriteLog("fresh");  // the file is past 10000: it starts again
  const std::string body = Slurp(log);
  EXPECT_EQ(body.size(), 19u + 3u + 5u + 1u);
  EXPECT_NE(body.find(" : fresh\n"), std::string::npos);
}

TEST(Log, ThreadsDoNotInterleave) {
  TempHome home;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 200; ++i) WriteLog("thread " + std::to_string(t) + " line " + std::to_string(i));
    });
  for (auto& th : threads) th.join();
  std::istringstream in(Slurp(home.Path() / "cvlog.txt"));
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(.{19} : thread \d line \d+)"))) << line;
    ++n;
  }
  // The 1600 lines take 38 to 40 bytes each, over 60000 in all, so the file restarts on the way
  // and the number left is not fixed.
  EXPECT_GT(n, 0);
}

TEST(Strings, LanguagesAndFallback) {
  SetUiLanguage(1);
  EXPECT_EQ(LoadResString(IDS_STARTING_CONNECTION), "Starting connection");
  EXPECT_EQ(LoadResString(IDS_CONNECTION_LOST), "Connection Lost.");
  EXPECT_FALSE(LoadResString(IDS_CAPTION_NOTICE).empty());
  EXPECT_FALSE(LoadResString(IDS_CAPTION_WARNING).empty());
  EXPECT_FALSE(LoadResString(IDS_CAPTION_INFORMATION).empty());

  // 990002 has a null text for language 2 and an empty one for 3: both count as untranslated and
  // give the English.
  const CResString table[] = {
      {990001, "Chinese", "\xa4\xa4\xa4\xe5", "\xd6\xd0\xce\xc4"},
      {990002, "English only", nullptr, ""},
  };
  RegisterStrings(table);
  SetUiLanguage(2);
  EXPECT_EQ(GetUiLanguage(), 2);
  EXPECT_EQ(LoadResString(990001), "\xa4\xa4\xa4\xe5");
  EXPECT_EQ(LoadResString(990002), "English only");
  SetUiLanguage(3);
  EXPECT_EQ(LoadResString(990001), "\xd6\xd0\xce\xc4");
  EXPECT_EQ(LoadResString(990002), "English only");
  EXPECT_EQ(LoadResString(IDS_CONNECTION_LOST), "Connection Lost.");  // no Chinese yet: English
  // Only 1 to 3 are languages. Any of these numbers selects 1; it does not keep the 3 set before.
  for (int other : {0, 4, -1, 99}) {
    SetUiLanguage(other);
    EXPECT_EQ(GetUiLanguage(), 1) << other;
    EXPECT_EQ(LoadResString(990001), "Chinese");
  }
  EXPECT_EQ(LoadResString(990001, 2), "\xa4\xa4\xa4\xe5");
  EXPECT_EQ(LoadResString(123456789), "");
  EXPECT_FALSE(HasResString(123456789));

  // A later registration replaces the text.
  const CResString again[] = {{990001, "Chinese (new)", nullptr, nullptr}};
  // The entry is replaced whole: the old text for language 2 goes too, so asking for 2 falls back
  // to the new English one.
  RegisterStrings(again);
  EXPECT_EQ(LoadResString(990001, 1), "Chinese (new)");
  EXPECT_EQ(LoadResString(990001, 2), "Chinese (new)");
  SetUiLanguage(1);

  // Built-in texts fill only the ids the table does not hold yet.
  const CResString builtIn[] = {{990001, "built-in", nullptr, nullptr}, {990003, "only built-in", nullptr, nullptr}};
  RegisterMissingStrings(builtIn);
  EXPECT_EQ(LoadResString(990001, 1), "Chinese (new)");
  EXPECT_EQ(LoadResString(990003, 1), "only built-in");
}
}  // namespace CV_TEST_NS
