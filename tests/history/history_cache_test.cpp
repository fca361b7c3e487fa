// The history data cache: its file (names, layout, damaged files), and the
// road of a request through the cache and the network in chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "history/cache/cache_file.h"
#include "history/cache/history_cache.h"
#include "history/managers/history_manager.h"
#include "history/managers/history_request_sender.h"
#include "history/managers/live_bars.h"
#include "history_test_util.h"
#include "platform/files.h"
#include "platform/log.h"
#include "store/watchers/watcher.h"
#include "support/run_time_state.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using histtest::Hex;
using histtest::K;
using histtest::RecordingSender;

// One file of code 00005, daily ('D' = 0x44), two decimals, one block of two
// bars, newest first. Times are the bars' local midnights (UTC+8) as seconds
// since 1970; prices x 10000; three doubles.
const char* kFileHeader = "4400 02 00 0100 0000 02000000";
const char* kBlockHead =
    "02000000"
    "3230323530333133 2D 30303030"   // "20250313-0000"
    "3230323530333134 2D 30303030";  // "20250314-0000"
// 2025-03-14 (0x67D30100): open 10.00, close 10.10, high 10.20, low 9.96,
// volume 200000, turnover 2020000, interest 0.
const char* kBarNewest =
    "0001D367 A0860100 888A0100 708E0100 10850100 00000000"
    "00000000006A0841 00000000A0D23E41 0000000000000000";
// 2025-03-13 (0x67D1AF80): open 9.90, close 10.00, high 10.05, low 9.85,
// volume 150000, turnover 1500000, interest 0.
const char* kBarOlder =
    "80AFD167 B8820100 A0860100 94880100 C4800100 00000000"
    "00000000804F0241 0000000060E33641 0000000000000000";

std::string Fixture() { return Hex(kFileHeader) + Hex(kBlockHead) + Hex(kBarNewest) + Hex(kBarOlder); }

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string PutI32(int32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return s;
}

// A daily reply record: "R", the key (one character
// 'A' + value per part: year from 1980, month and day from 1, hour 0,
// minute 0), then open, close, high and low with two decimals, volume and
// turnover.
std::string DailyRecord(int day, int closeCents, int month = 3) {
  std::string r = "R";
  r.push_back(static_cast<char>('A' + 45));
  r.push_back(static_cast<char>('A' + month - 1));
  r.push_back(static_cast<char>('A' + day - 1));
  r += "AA";
  char buf[160];
  std::snprintf(buf, sizeof buf, " O%x2 C%x2 H%x2 L%x2 V%x0 T%x0 ", closeCents - 5, closeCents, closeCents + 10,
                closeCents - 10, 1000 + day, 10000 + day);
  return r + buf;
}

// A reply record of a bar at any day, hour and minute of 2024 (daily bars
// keep the key as sent).
std::string RecordAt(int month, int day, int hour, int minute, int closeCents) {
  std::string r = "R";
  for (int part : {44, month - 1, day - 1, hour, minute}) r.push_back(static_cast<char>('A' + part));
  char buf[160];
  std::snprintf(buf, sizeof buf, " O%x2 C%x2 H%x2 L%x2 V%x0 T%x0 ", closeCents - 5, closeCents, closeCents + 10,
                closeCents - 10, 1000 + day, 10000 + day);
  return r + buf;
}

struct Delivery {
  int32_t client;
  bool end;                        // null: the request ended
  std::vector<std::string> times;  // FormatCacheTimeKey of each bar, oldest first
  std::vector<double> closes;
};

class HistoryWatcher : public CNullWatcher {
 public:
  HistoryWatcher(int32_t id, std::vector<Delivery>* log, int* alive = nullptr)
      : CNullWatcher(id), m_log(log), m_alive(alive) {
    if (m_alive) ++*m_alive;
  }
  ~HistoryWatcher() override {
    if (m_alive) --*m_alive;
  }
  int OnHistoryData(CPriceSeries* s) override {
    Delivery d{GetClientId(), s == nullptr, {}, {}};
    if (s) {
      for (int32_t i = 0; i < s->GetBarCount(); ++i) {
        d.times.push_back(FormatCacheTimeKey(s->PeekBar(i)->GetTime()));
        d.closes.push_back(s->PeekBar(i)->GetClose());
      }
    }
    m_log->push_back(d);
    if (onCall) onCall();
    return 0;
  }
  std::function<void()> onCall;

 private:
  std::vector<Delivery>* m_log;
  int* m_alive;
};

// A daily request of 00700 made straight to the history manager, as a chart
// outside the cache would make it.
CHistoryQuery ManagerQuery(std::vector<Delivery>* log) {
  CHistoryQuery q;
  q.symbol = "00700";
  q.period = CBarPeriod(kPeriodDaily);
  q.count = 10;
  q.owner = std::make_unique<HistoryWatcher>(50, log);
  return q;
}

class HistoryCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        GetProgramFolder() / (std::string("cache-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    SetHistoryRequestSender(&sender);
    SetHistoryRequestIdCounterForTesting(0);
    runTime.serverClock.userTime = K(2025, 3, 14, 16, 30, 0);
    SetLogHook([this](const std::string& line) { logLines += line; });
  }
  void TearDown() override {
    SetLogHook({});
    SetHistoryRequestSender(nullptr);
    SetHistoryManager(nullptr);
    SetLiveBarManager(nullptr);
  }

  CHistoryCacheQuery Query(int32_t count, int32_t client, int live = 0) {
    CHistoryCacheQuery q;
    q.symbol = "00005";
    q.code = "00005";
    q.period = CBarPeriod(kPeriodDaily);
    q.start = K(2024, 1, 1, 0, 0, 0);
    q.end = K(2025, 3, 14, 16, 0, 0);
    q.wantedEnd = CTimeKey(2025, 3, 14);  // the day, any time
    q.count = count;
    q.fieldSet = "OHLCVTI";
    q.requestFlag = live;
    q.owner = std::make_unique<HistoryWatcher>(client, &log, &alive);
    return q;
  }

  fs::path FilePath() const { return folder / "H00005.D_"; }

  std::vector<fs::path> AsideFiles() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().rfind("H00005.D_.bad-", 0) == 0) out.push_back(e.path());
    return out;
  }

  fs::path folder;
  RecordingSender sender;
  std::vector<Delivery> log;
  int alive = 0;
  std::string logLines;
  // The clock the cache reads for "now".
  testsupport::ScopedRunTimeState runTime;
};

// ---- file names and layout ----

TEST(HistoryCacheFile, NamesAreCodeDotLetterUnderscoreAndStayInTheFolder) {
  struct Case {
    const char* code;
    char letter;
    const char* name;
  } cases[] = {
      {"00005", 'D', "H00005.D_"},
      {"12345", 'D', "12345.D_"},
      {"00005     ", 'D', "H00005.D_"},
      {"9998", 'W', "H9998.W_"},
      {"9999", 'W', "9999.W_"},
      {"0700.HK", 'M', "H0700.HK.M_"},
      {"hsi", 'D', "%68%73%69.D_"},
      {"HSI.17600.L5", 'Q', "HSI.17600.L5.Q_"},
      {"../../etc", 'D', "..%2F..%2F%65%74%63.D_"},
      {"A B", 'D', "A%20B.D_"},
      {"C:\\x", 'D', "C%3A%5C%78.D_"},
      {"\xAD\xBB", 'D', "%AD%BB.D_"},
      {"50%", 'D', "H50%25.D_"},
      {"", 'D', ""},
      {"   ", 'D', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CacheFileName(c.code, c.letter), c.name) << c.code;
  EXPECT_EQ(CacheFileName(std::string(65, 'A'), 'D'), "");
  EXPECT_EQ(CacheFileName(std::string("A\0B", 3), 'D'), "A%00B.D_");

  CHistoryCacheEngine engine("/tmp/cv-cache-folder");
  for (const char* code : {"../../etc/passwd", "/abs", "..", "a/../../b"}) {
    auto path = engine.GetFileName(code, 'D');
    ASSERT_TRUE(path.has_value()) << code;
    EXPECT_EQ(path->parent_path(), fs::path("/tmp/cv-cache-folder")) << code;
  }
}

// Case folding and the "H" of short numbers once gave two codes one file,
// and so one symbol another's bars.
TEST(HistoryCacheFile, EveryCodeHasItsOwnNameAndPlainCodesKeepTheirs) {
  const std::pair<const char*, const char*> pairs[] = {
      {"5", "H5"},  {"abc", "ABC"},      {"Hsi", "HSI"}, {"0700.HK", "H0700.HK"}, {"9998", "H9998"}, {"5X", "H5X"},
      {"h5", "H5"}, {"00005", "H00005"}, {"a", "%61"},   {"H5", "%485"},          {"0", "H0"},       {"1.a", "1.A"},
  };
  for (const auto& [a, b] : pairs) EXPECT_NE(CacheFileName(a, 'D'), CacheFileName(b, 'D')) << a << " / " << b;

  // The names existing files have.
  const std::pair<const char*, const char*> kept[] = {
      {"00005", "H00005.D_"},
      {"5", "H5.D_"},
      {"9998", "H9998.D_"},
      {"9999", "9999.D_"},
      {"12345", "12345.D_"},
      {"HSI", "HSI.D_"},
      {"HSIF5", "HSIF5.D_"},
      {"H12345", "H12345.D_"},
      {"HK.50", "HK.50.D_"},
      {"0700.HK", "H0700.HK.D_"},
      {"A-B_C&D+E#F", "A-B_C&D+E#F.D_"},
  };
  for (const auto& [code, name] : kept) EXPECT_EQ(CacheFileName(code, 'D'), name) << code;
  EXPECT_EQ(CacheFileName("H5", 'D'), "%485.D_");
  EXPECT_EQ(CacheFileName("H0700.HK", 'D'), "%480700.HK.D_");
  EXPECT_EQ(CacheFileName("abc", 'D'), "%61%62%63.D_");

  // Every code of up to three bytes from a troublesome alphabet: no two
  // share a name (trailing blanks are not part of a code).
  const std::string alphabet = "05H9h%.a1 ";
  std::map<std::string, std::string> seen;
  std::vector<std::string> codes{""};
  for (int len = 0; len < 3; ++len) {
    std::vector<std::string> longer;
    for (const std::string& c : codes)
      for (char x : alphabet) longer.push_back(c + x);
    for (const std::string& code : longer) {
      if (code.back() == ' ') continue;
      const std::string name = CacheFileName(code, 'D');
      ASSERT_FALSE(name.empty()) << code;
      const auto [it, fresh] = seen.emplace(name, code);
      EXPECT_TRUE(fresh) << "'" << code << "' and '" << it->second << "' share " << name;
    }
    codes = std::move(longer);
  }
}

TEST(HistoryCacheFile, TimeTexts) {
  EXPECT_EQ(FormatCacheTimeKey(K(2025, 3, 14, 9, 5, 7)), "20250314-0905");
  EXPECT_TRUE(IsCacheTimeText("20250314-0905"));
  EXPECT_FALSE(IsCacheTimeText("2025031-40905"));
  EXPECT_FALSE(IsCacheTimeText("20250314-090"));
}

TEST_F(HistoryCacheTest, ReadsTheCacheFileLayout) {
  WriteFile(FilePath(), Fixture());
  CHistoryCacheEngine engine(folder);
  engine.Request(Query(2, 1));
  // Served from the file at once.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].times, (std::vector<std::string>{"20250313-0000", "20250314-0000"}));
  ASSERT_EQ(log[0].closes.size(), 2u);
  EXPECT_NEAR(log[0].closes[0], 10.00, 1e-9);
  EXPECT_NEAR(log[0].closes[1], 10.10, 1e-9);
  const auto* entries = engine.FindEntries("00005D");
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(entries->size(), 1u);
  const CHistoryCacheEntry& e = *entries->front();
  EXPECT_EQ(e.first, "20250313-0000");
  EXPECT_EQ(e.last, "20250314-0000");
  const CPriceBar& b = *e.series->PeekBar(1);
  EXPECT_EQ(b.GetTime(), K(2025, 3, 14, 0, 0, 0));
  EXPECT_NEAR(b.GetOpen(), 10.00, 1e-9);
  EXPECT_NEAR(b.GetHigh(), 10.20, 1e-9);
  EXPECT_NEAR(b.GetLow(), 9.96, 1e-9);
  EXPECT_DOUBLE_EQ(b.GetCumVolume(), 200000);
  EXPECT_DOUBLE_EQ(b.GetVolume(), 200000);
  EXPECT_DOUBLE_EQ(b.GetCumTurnover(), 2020000);
  EXPECT_EQ(e.series->GetDecimals(), 2);

  // Enough bars, not live: one bar is fetched to bring the newest up to date,
  // ending at the newest cached bar (00:00 sent as hour 2, minute 6).
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].first, 100);
  EXPECT_EQ(sender.sent[0].second, "DR!% 00005 D #1 nCNCG00 OHLCVTI");
  engine.AddReplyLine(100, DailyRecord(14, 1015));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].closes, std::vector<double>{10.15});
  EXPECT_TRUE(log[2].end);
  EXPECT_EQ(engine.GetPendingCount(), 0);
  EXPECT_NEAR(entries->front()->series->PeekBar(1)->GetClose(), 10.15, 1e-9);
}

TEST_F(HistoryCacheTest, WritesTheCacheFileLayout) {
  WriteFile(FilePath(), Fixture());
  {
    CHistoryCacheEngine engine(folder);
    ASSERT_NE(engine.LoadFile(Query(2, 1)), nullptr);
    fs::remove(FilePath());
    EXPECT_EQ(engine.SaveFiles(), 1);
  }
  EXPECT_EQ(ReadFile(FilePath()), Fixture());

  // Prices are stored rounded: 10.10 read from a reply is 10.0999... in memory.
  fs::remove(FilePath());
  {
    CHistoryCacheEngine engine(folder);
    engine.Request(Query(5, 1));
    engine.AddReplyLine(100, DailyRecord(14, 1010));
    engine.AddReplyLine(100, "FINISH");
    engine.Shutdown();
  }
  const std::string bytes = ReadFile(FilePath());
  ASSERT_EQ(bytes.size(), 12u + 30u + 48u);
  EXPECT_EQ(bytes.substr(0, 12), Hex("4400 02 00 0100 0000 01000000"));
  EXPECT_EQ(bytes.substr(12, 30), Hex("01000000") + "20250314-0000" + "20250314-0000");
  EXPECT_EQ(bytes.substr(42 + 8, 4), PutI32(101000));   // close
  EXPECT_EQ(bytes.substr(42 + 12, 4), PutI32(102000));  // high
  // No temporary file is left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

TEST_F(HistoryCacheTest, UnusableFilesAreIgnoredAndKept) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"shorter than the header", Fixture().substr(0, 11)},
      {"zero total", Hex("4400 02 00 0100 0000 00000000") + Hex(kBlockHead) + Hex(kBarNewest) + Hex(kBarOlder)},
      {"another period letter",
       Hex("5700 02 00 0100 0000 02000000") + Hex(kBlockHead) + Hex(kBarNewest) + Hex(kBarOlder)},
  };
  for (const Case& c : cases) {
    WriteFile(FilePath(), c.bytes);
    log.clear();
    sender.sent.clear();
    CHistoryCacheEngine engine(folder);
    engine.Request(Query(2, 1));
    EXPECT_TRUE(log.empty()) << c.what;
    ASSERT_EQ(sender.sent.size(), 1u) << c.what;
    EXPECT_NE(sender.sent[0].second.find(" #50 "), std::string::npos) << c.what;
    EXPECT_EQ(ReadFile(FilePath()), c.bytes) << c.what;
    EXPECT_TRUE(AsideFiles().empty()) << c.what;
  }
}

TEST_F(HistoryCacheTest, CorruptFilesAreNeverTrustedAndMovedAside) {
  const std::string head = Hex(kFileHeader);
  const std::string block = Hex(kBlockHead);
  std::string nanVolume = Hex(kBarNewest);
  std::memcpy(nanVolume.data() + 24, Hex("000000000000F87F").data(), 8);
  std::string badText = block;
  badText[4 + 8] = 'x';
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"negative total", Hex("4400 02 00 0100 0000 FEFFFFFF") + block + Hex(kBarNewest)},
      {"negative count", head + Hex("FFFFFFFF") + block.substr(4) + Hex(kBarNewest)},
      {"bad time text", head + badText + Hex(kBarNewest) + Hex(kBarOlder)},
      {"bars oldest first", head + block + Hex(kBarOlder) + Hex(kBarNewest)},
      {"amount not a number", head + block + nanVolume + Hex(kBarOlder)},
  };
  for (const Case& c : cases) {
    std::error_code ec;
    for (const fs::path& p : AsideFiles()) fs::remove(p, ec);
    WriteFile(FilePath(), c.bytes);
    log.clear();
    logLines.clear();
    CHistoryCacheEngine engine(folder);
    engine.Request(Query(2, 1));
    EXPECT_TRUE(log.empty()) << c.what;
    EXPECT_EQ(engine.FindEntries("00005D"), nullptr) << c.what;
    EXPECT_FALSE(fs::exists(FilePath())) << c.what;
    const auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u) << c.what;
    EXPECT_EQ(ReadFile(aside[0]), c.bytes) << c.what;
    EXPECT_NE(logLines.find("corrupt"), std::string::npos) << c.what;
  }
}

TEST_F(HistoryCacheTest, TruncatedFilesGiveTheBarsThatCouldBeRead) {
  struct Case {
    const char* what;
    std::string bytes;
    size_t bars;
  } cases[] = {
      {"cut in the second bar", Fixture().substr(0, 12 + 30 + 48 + 20), 1},
      {"cut in the block head", Fixture().substr(0, 12 + 20), 0},
      {"count beyond the bytes",
       Hex(kFileHeader) + Hex("FFFFFF7F") + Hex(kBlockHead).substr(4) + Hex(kBarNewest) + Hex(kBarOlder), 2},
      {"total beyond the bars",
       Hex("4400 02 00 0100 0000 FFFFFF7F") + Hex(kBlockHead) + Hex(kBarNewest) + Hex(kBarOlder), 2},
  };
  for (const Case& c : cases) {
    WriteFile(FilePath(), c.bytes);
    CHistoryCacheEngine engine(folder);
    const auto* set = engine.LoadFile(Query(2, 1));
    if (c.bars == 0) {
      EXPECT_EQ(set, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(set, nullptr) << c.what;
    ASSERT_EQ(set->size(), 1u) << c.what;
    EXPECT_EQ(set->front()->series->GetBarCount(), static_cast<int32_t>(c.bars)) << c.what;
    EXPECT_EQ(set->front()->last, "20250314-0000") << c.what;
    EXPECT_TRUE(AsideFiles().empty()) << c.what;
  }
}

// Long files are read in pieces and each bar's local time is worked out
// from the day it falls in: every bar must still come out as the file's
// record read alone gives it, across daylight-saving changes, day ends,
// stretch ends and a file cut inside a record far into it.
TEST_F(HistoryCacheTest, LongFilesLoadEveryBarAsItsRecordReadsAlone) {
  histtest::ScopedTZ tz("America/New_York");
  // Minute bars, newest first: one stretch across the autumn change (the
  // hour 01:00-02:00 comes twice), one across the spring gap, one of a few
  // bars a second apart.
  struct Stretch {
    int64_t newest;
    int32_t bars;
    int32_t step;
  } stretches[] = {{1730700000, 7000, 60}, {1710100000, 5000, 60}, {1709000000, 30, 1}};
  std::vector<CCacheBlock> blocks;
  for (const Stretch& st : stretches) {
    CCacheBlock b;
    for (int32_t i = 0; i < st.bars; ++i) {
      CCacheBarRecord r;
      r.time = st.newest - static_cast<int64_t>(st.step) * i;
      r.open = 100000 + i * 7 % 1013;
      r.close = 100000 + i * 11 % 997;
      r.high = 120000 + i % 89;
      r.low = 90000 - i % 83;
      r.volume = 1000.0 + i;
      r.turnover = 12345.5 * (i % 17);
      r.interest = i % 5;
      b.bars.push_back(r);
    }
    b.count = st.bars;
    b.first = FormatCacheTimeKey(CTimeKey::FromTime(static_cast<std::time_t>(b.bars.back().time)));
    b.last = FormatCacheTimeKey(CTimeKey::FromTime(static_cast<std::time_t>(b.bars.front().time)));
    blocks.push_back(std::move(b));
  }
  std::string whole;
  ASSERT_TRUE(BuildCacheFile('D', 2, blocks, whole));
  // "Now" is 01:00 of the autumn day, in the hour that comes twice: the
  // later bars are left out, and so are those of the first 01:00-02:00 that
  // the file holds after (older than) the second 01:00.
  const CTimeKey now = CTimeKey::FromTime(static_cast<std::time_t>(1730613600));
  ASSERT_EQ(now, K(2024, 11, 3, 1, 0, 0));
  runTime.serverClock.userTime = now;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"whole", whole},
      {"cut inside a record of the second stretch", whole.substr(0, 12 + 30 + 7000 * 48 + 30 + 3000 * 48 + 17)},
  };
  for (const Case& c : cases) {
    const CCacheFileContents expected = ParseCacheFile(c.bytes);
    ASSERT_NE(expected.status, ECacheFileStatus::kCorrupt) << c.what;
    WriteFile(FilePath(), c.bytes);
    CHistoryCacheEngine engine(folder);
    const auto* set = engine.LoadFile(Query(2, 1));
    ASSERT_NE(set, nullptr) << c.what;
    ASSERT_EQ(set->size(), expected.blocks.size()) << c.what;
    for (size_t k = 0; k < expected.blocks.size(); ++k) {
      std::vector<CPriceBar> want;  // oldest first
      for (auto r = expected.blocks[k].bars.rbegin(); r != expected.blocks[k].bars.rend(); ++r) {
        const CTimeKey key = CTimeKey::FromTime(static_cast<std::time_t>(r->time));
        if (key > now) continue;
        want.emplace_back(key, r->open * 0.0001, r->close * 0.0001, r->high * 0.0001, r->low * 0.0001, r->volume,
                          r->turnover, r->interest);
      }
      const CPriceSeries& got = *(*set)[k]->series;
      ASSERT_EQ(got.GetBarCount(), static_cast<int32_t>(want.size())) << c.what << " stretch " << k;
      EXPECT_EQ(got.GetDecimals(), 2);
      for (int32_t i = 0; i < got.GetBarCount(); ++i) {
        const CPriceBar& g = *got.PeekBar(i);
        const CPriceBar& w = want[static_cast<size_t>(i)];
        ASSERT_EQ(g.GetTime(), w.GetTime()) << c.what << " stretch " << k << " bar " << i;
        ASSERT_TRUE(g.GetOpen() == w.GetOpen() && g.GetClose() == w.GetClose() && g.GetHigh() == w.GetHigh() &&
                    g.GetLow() == w.GetLow() && g.GetVolume() == w.GetVolume() &&
                    g.GetCumVolume() == w.GetCumVolume() && g.GetTurnover() == w.GetTurnover() &&
                    g.GetInterest() == w.GetInterest())
            << c.what << " stretch " << k << " bar " << i;
      }
      EXPECT_EQ((*set)[k]->first, FormatCacheTimeKey(want.front().GetTime()));
      EXPECT_EQ((*set)[k]->last, FormatCacheTimeKey(want.back().GetTime()));
    }
  }
}

// Stretches are kept newest first whatever their order in the file; of two
// ending at the same bar text the first in the file is kept.
TEST_F(HistoryCacheTest, StretchesOfAFileAreOrderedAndTheFirstOfASharedEndStays) {
  std::string sameEnd = Hex(kBarNewest);
  std::memcpy(sameEnd.data() + 8, Hex("400D0300").data(), 4);  // close 20.00
  const std::string oneBar = Hex("01000000");
  const std::string day13 = oneBar + "20250313-0000" + "20250313-0000";
  const std::string day14 = oneBar + "20250314-0000" + "20250314-0000";
  WriteFile(FilePath(),
            Hex("4400 02 00 0300 0000 03000000") + day13 + Hex(kBarOlder) + day14 + Hex(kBarNewest) + day14 + sameEnd);
  CHistoryCacheEngine engine(folder);
  const auto* set = engine.LoadFile(Query(2, 1));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->size(), 2u);
  EXPECT_EQ((*set)[0]->last, "20250314-0000");
  EXPECT_NEAR((*set)[0]->series->PeekBar(0)->GetClose(), 10.10, 1e-9);
  EXPECT_EQ((*set)[1]->last, "20250313-0000");
}

// The header counts the blocks: heads beyond its count are not read, and
// blocks without bars are not kept, however many a file holds.
TEST_F(HistoryCacheTest, OnlyTheHeadersBlocksAreReadAndEmptyBlocksAreNotKept) {
  const std::string empty = Hex("00000000") + "20250314-0000" + "20250314-0000";
  const std::string day14 = Hex("01000000") + "20250314-0000" + "20250314-0000" + Hex(kBarNewest);
  // Three blocks, three bars: empty, the 14th, empty; then a fourth block of
  // two bars that the count leaves out.
  const std::string beyond =
      Hex("4400 02 00 0300 0000 03000000") + empty + day14 + empty + Hex(kBlockHead) + Hex(kBarNewest) + Hex(kBarOlder);
  CCacheFileContents c = ParseCacheFile(beyond);
  EXPECT_EQ(c.status, ECacheFileStatus::kOk);
  ASSERT_EQ(c.blocks.size(), 1u);
  EXPECT_EQ(c.blocks[0].bars.size(), 1u);

  // One block announced, then 10,000 empty heads.
  std::string heads = Hex("4400 02 00 0100 0000 01000000");
  for (int i = 0; i < 10000; ++i) heads += empty;
  c = ParseCacheFile(heads);
  EXPECT_TRUE(c.blocks.empty());
  // The same with the count at its largest: the heads are read, none kept.
  heads.replace(4, 2, Hex("FFFF"));
  c = ParseCacheFile(heads);
  EXPECT_TRUE(c.blocks.empty());

  WriteFile(FilePath(), beyond);
  CHistoryCacheEngine engine(folder);
  const auto* set = engine.LoadFile(Query(2, 1));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->size(), 1u);
  EXPECT_EQ(set->front()->series->GetBarCount(), 1);
  WriteFile(FilePath(), heads);
  EXPECT_EQ(engine.LoadFile(Query(2, 1)), nullptr);
}

TEST_F(HistoryCacheTest, BarsLaterThanNowAreNotLoaded) {
  runTime.serverClock.userTime = K(2025, 3, 13, 12, 0, 0);
  WriteFile(FilePath(), Fixture());
  CHistoryCacheEngine engine(folder);
  const auto* set = engine.LoadFile(Query(2, 1));
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->front()->series->GetBarCount(), 1);
  EXPECT_EQ(set->front()->first, "20250313-0000");
  EXPECT_EQ(set->front()->last, "20250313-0000");
}

// ---- requests ----

TEST_F(HistoryCacheTest, NetworkChunksGoBackInTime) {
  CHistoryCacheEngine engine(folder);
  engine.Request(Query(300, 1));
  // Nothing cached: 50 bars first, ending at the request's end (16:00 sent
  // as hour 18, minute 6).
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].second, "DR!% 00005 D #50 nCNSG00 OHLCVTI");
  for (int d : {12, 13, 14}) engine.AddReplyLine(100, DailyRecord(d, 1000 + d));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].times, (std::vector<std::string>{"20250312-0000", "20250313-0000", "20250314-0000"}));
  // 250 more are wanted: the next chunk asks for 250 + 1 bars ending at the
  // oldest delivered bar, under the same id.
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].first, 100);
  EXPECT_EQ(sender.sent[1].second, "DR!% 00005 D #251 nCLCG00 OHLCVTI");
  // Only the overlap bar comes back: nothing older exists, the paging ends.
  engine.AddReplyLine(100, DailyRecord(12, 1012));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[1].times, std::vector<std::string>{"20250312-0000"});
  EXPECT_TRUE(log[2].end);
  EXPECT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(engine.GetPendingCount(), 0);
  EXPECT_EQ(alive, 0);  // the watcher went with the request
  const auto* set = engine.FindEntries("00005D");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->size(), 1u);
  EXPECT_EQ(set->front()->series->GetBarCount(), 3);
  EXPECT_EQ(set->front()->first, "20250312-0000");
  EXPECT_EQ(set->front()->last, "20250314-0000");
}

TEST_F(HistoryCacheTest, CachedBarsCountAsReceived) {
  WriteFile(FilePath(), Fixture());  // the 13th and 14th cached
  CHistoryCacheEngine engine(folder);
  // The wanted end lies after the cached stretch: nothing from the cache.
  CHistoryCacheQuery q = Query(60, 1);
  q.end = K(2025, 3, 18, 16, 0, 0);
  q.wantedEnd = CTimeKey(2025, 3, 18);
  engine.Request(std::move(q));
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_NE(sender.sent[0].second.find(" #50 "), std::string::npos);
  // The 14th to 18th arrive and overlap the cached stretch, which is merged;
  // the cached 13th is older than anything received and goes with them. The
  // 14th keeps the received values.
  for (int d : {14, 17, 18}) engine.AddReplyLine(100, DailyRecord(d, 1000 + d));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].times,
            (std::vector<std::string>{"20250313-0000", "20250314-0000", "20250317-0000", "20250318-0000"}));
  EXPECT_NEAR(log[0].closes[0], 10.00, 1e-9);
  EXPECT_NEAR(log[0].closes[1], 10.14, 1e-9);
  const auto* set = engine.FindEntries("00005D");
  ASSERT_EQ(set->size(), 1u);
  EXPECT_EQ(set->front()->first, "20250313-0000");
  EXPECT_EQ(set->front()->last, "20250318-0000");
  EXPECT_NEAR(set->front()->series->PeekBar(1)->GetClose(), 10.14, 1e-9);
  // 60 wanted: 50 asked, 4 delivered of which 1 from the cache; the next
  // chunk asks for the 9 still missing plus the overlap bar.
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].second, "DR!% 00005 D #10 nCMCG00 OHLCVTI");
}

TEST_F(HistoryCacheTest, RangeRequestsSendStartAndEnd) {
  CHistoryCacheEngine engine(folder);
  CHistoryCacheQuery q = Query(-12, 1);
  q.start = K(2025, 3, 10, 0, 0, 0);
  engine.Request(std::move(q));
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].second, "DR!% 00005 D @nCJCG00 nCNSG00 OHLCVTI");
  engine.AddReplyLine(100, DailyRecord(11, 1011));
  engine.AddReplyLine(100, DailyRecord(12, 1012));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].times.size(), 2u);
  EXPECT_TRUE(log[1].end);
  EXPECT_EQ(sender.sent.size(), 1u);
}

TEST_F(HistoryCacheTest, ASecondRequestForTheKeyWaitsForTheFirst) {
  CHistoryCacheEngine engine(folder);
  engine.Request(Query(2, 1));
  engine.Request(Query(2, 2));
  EXPECT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(engine.GetWaitingCount(), 1);
  engine.AddReplyLine(100, DailyRecord(13, 1013));
  engine.AddReplyLine(100, DailyRecord(14, 1014));
  engine.AddReplyLine(100, "FINISH");
  // The first ends; the second is served from what the first brought, then
  // fetches one bar to refresh the newest.
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].client, 1);
  EXPECT_TRUE(log[1].end);
  EXPECT_EQ(log[2].client, 2);
  EXPECT_EQ(log[2].times.size(), 2u);
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].second, "DR!& 00005 D #1 nCNCG00 OHLCVTI");
  EXPECT_EQ(engine.GetWaitingCount(), 0);
}

TEST_F(HistoryCacheTest, LiveEntriesAnswerWithoutTheNetwork) {
  CLiveBarManager live(nullptr, nullptr, nullptr);
  SetLiveBarManager(&live);
  CHistoryCacheEngine engine(folder);
  engine.Request(Query(3, 1, /*live=*/1));
  for (int d : {12, 13, 14}) engine.AddReplyLine(100, DailyRecord(d, 1000 + d));
  engine.AddReplyLine(100, "FINISH");
  // A live request refreshes its newest bar with one bar up to its end.
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].second, "DR!% 00005 D #1 nCNSG00 OHLCVTI");
  engine.AddReplyLine(100, DailyRecord(14, 1020));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(log.size(), 3u);
  EXPECT_TRUE(log[2].end);
  const auto* set = engine.FindEntries("00005D");
  ASSERT_NE(set, nullptr);
  EXPECT_TRUE(set->front()->live);
  EXPECT_TRUE(live.HasBuilderFor(set->front()->series.get()));

  log.clear();
  CHistoryCacheQuery q = Query(2, 2);
  q.useLiveEntry = 1;
  q.wantedEnd = K(2025, 3, 15, 10, 0, 0);
  engine.Request(std::move(q));
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].times, (std::vector<std::string>{"20250313-0000", "20250314-0000"}));
  EXPECT_NEAR(log[0].closes[1], 10.20, 1e-9);
  EXPECT_TRUE(log[1].end);
  EXPECT_EQ(sender.sent.size(), 2u);

  // Deleting the cache releases the live updates it attached.
  engine.Shutdown();
  EXPECT_EQ(live.GetBuilderCount(), 0);
}

TEST_F(HistoryCacheTest, FailuresEndTheRequestAndForeignIdsGoToTheHistoryManager) {
  CHistoryManager manager;
  SetHistoryManager(&manager);
  std::vector<Delivery> managerLog;
  ASSERT_EQ(manager.Request(ManagerQuery(&managerLog)), 100);

  CHistoryCacheEngine engine(folder);
  engine.Request(Query(2, 1));
  engine.Request(Query(2, 2));  // waits
  // The cache never takes an id the history manager has out.
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].first, 101);
  EXPECT_TRUE(engine.IsPending(101));

  engine.CompleteRequest(101, 2);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].end);
  // The waiting request starts on a fresh id.
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].first, 102);

  // Replies of an id the cache does not own reach the history manager.
  engine.AddReplyLine(100, DailyRecord(14, 3800));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(managerLog.size(), 1u);
  EXPECT_FALSE(managerLog[0].end);
  EXPECT_EQ(managerLog[0].times.size(), 1u);
  EXPECT_EQ(manager.GetOutstandingCount(), 0);
  engine.CompleteRequest(150, 3);  // unknown everywhere: ignored
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(HistoryCacheTest, TheHistoryManagerNeverTakesAnIdTheCacheHasOut) {
  CHistoryDataCache cache(folder);
  SetHistoryDataCache(&cache);
  CHistoryManager manager;
  SetHistoryManager(&manager);
  CHistoryNetManager net;
  SetHistoryNetManager(&net);
  cache.Request(Query(2, 1));
  ASSERT_TRUE(cache.IsPending(100));
  SetHistoryRequestIdCounterForTesting(0);  // the shared counter came round to 100 again
  std::vector<Delivery> managerLog;
  EXPECT_EQ(manager.Request(ManagerQuery(&managerLog)), 101);
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1].second.substr(0, 4), "DR!&");

  // Each reply reaches its own requester: 100 ('!' '%') the cache's, 101
  // ('!' '&') the manager's.
  RouteHistoryReplyToCache(cache, "DT!%+ " + DailyRecord(14, 1010));
  RouteHistoryReplyToCache(cache, "DT!&+ " + DailyRecord(13, 3800));
  RouteHistoryReplyToCache(cache, "DT!&-");
  RouteHistoryReplyToCache(cache, "DT!%-");
  ASSERT_EQ(managerLog.size(), 1u);
  ASSERT_EQ(managerLog[0].closes.size(), 1u);
  EXPECT_NEAR(managerLog[0].closes[0], 38.00, 1e-9);
  ASSERT_EQ(log.size(), 2u);
  ASSERT_EQ(log[0].closes.size(), 1u);
  EXPECT_NEAR(log[0].closes[0], 10.10, 1e-9);
  EXPECT_TRUE(log[1].end);
  EXPECT_EQ(manager.GetOutstandingCount(), 0);
  EXPECT_FALSE(cache.IsPending(100));
  SetHistoryDataCache(nullptr);
  SetHistoryNetManager(nullptr);
}

TEST_F(HistoryCacheTest, ClosingAViewLeavesNothingPointingAtIt) {
  CHistoryCacheEngine engine(folder);
  engine.Request(Query(300, 7));
  engine.Request(Query(2, 7));  // waits behind it
  engine.Request(Query(2, 8));  // waits too
  ASSERT_EQ(alive, 3);
  EXPECT_EQ(engine.CancelClient(7), 2);
  EXPECT_EQ(alive, 1);  // both watchers of the view are gone at once
  EXPECT_EQ(engine.GetWaitingCount(), 1);
  // The cancelled request keeps its id until its reply ends; nothing reaches anyone.
  EXPECT_TRUE(engine.IsPending(100));
  engine.AddReplyLine(100, DailyRecord(14, 1014));
  engine.AddReplyLine(100, "FINISH");
  EXPECT_TRUE(log.empty() || log[0].client == 8);
  EXPECT_EQ(sender.sent.size(), 2u);  // no further chunk for the cancelled request
  EXPECT_FALSE(engine.IsPending(100));
  // The data still reached the cache, and the next waiting request was served from it.
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].client, 8);

  // CancelRequests goes by the watcher's comparison.
  engine.Request(Query(300, 9));
  HistoryWatcher probe(9, &log);
  EXPECT_EQ(engine.CancelRequests(probe), 1);
  EXPECT_EQ(engine.CancelRequests(probe), 0);
}

TEST_F(HistoryCacheTest, AWatcherMayCancelItselfWhileBeingCalled) {
  CHistoryCacheEngine engine(folder);
  CHistoryCacheQuery q = Query(300, 4);
  auto* watcher = static_cast<HistoryWatcher*>(q.owner.get());
  watcher->onCall = [&] { engine.CancelClient(4); };
  engine.Request(std::move(q));
  for (int d : {12, 13, 14}) engine.AddReplyLine(100, DailyRecord(d, 1000 + d));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(alive, 0);
  // Cancelled: no next chunk; the request ended with its reply.
  EXPECT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(engine.GetPendingCount(), 0);

  // The same while being served from the cache.
  log.clear();
  CHistoryCacheQuery q2 = Query(2, 5);
  static_cast<HistoryWatcher*>(q2.owner.get())->onCall = [&] { engine.CancelClient(5); };
  engine.Request(std::move(q2));
  EXPECT_EQ(log.size(), 1u);
  EXPECT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(alive, 0);
}

// Clocks that go back an hour in autumn make a stretch read from a file
// whose newest bar (01:10, after the change) has an earlier text than its
// oldest (01:50, before it). A reply ending at that same 01:10 text merges
// with an older stretch, overlaps nothing else, and its new stretch is
// refused for the text already taken: the stretch that holds it takes the
// bars instead, and nothing reads the refused one after it is gone.
TEST_F(HistoryCacheTest, AStretchRefusedForATakenNewestTextGivesItsBarsToTheHolder) {
  histtest::ScopedTZ tz("America/New_York");
  const std::string file = Hex("4400 02 00 0200 0000 03000000") +
                           // 2024-11-03 05:50 and 06:10 UTC: 01:50 summer time, then 01:10 winter time.
                           Hex("02000000") + "20241103-1350" + "20241103-1410" +
                           Hex("B8132767 A0860100 888A0100 708E0100 10850100 00000000"
                               "0000000000000000 0000000000000000 0000000000000000") +
                           Hex("080F2767 A0860100 888A0100 708E0100 10850100 00000000"
                               "0000000000000000 0000000000000000 0000000000000000") +
                           // 2024-11-02 14:00 UTC: 10:00 summer time.
                           Hex("01000000") + "20241102-2200" + "20241102-2200" +
                           Hex("60302667 A0860100 888A0100 708E0100 10850100 00000000"
                               "0000000000000000 0000000000000000 0000000000000000");
  WriteFile(FilePath(), file);
  CHistoryCacheEngine engine(folder);
  CHistoryCacheQuery q = Query(5, 1);
  q.end = K(2024, 11, 5, 16, 0, 0);
  q.wantedEnd = CTimeKey(2024, 11, 5);
  engine.Request(std::move(q));
  const auto* set = engine.FindEntries("00005D");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->size(), 2u);
  EXPECT_EQ(set->front()->first, "20241103-0150");
  EXPECT_EQ(set->front()->last, "20241103-0110");
  EXPECT_EQ((*set)[1]->last, "20241102-1000");
  ASSERT_EQ(sender.sent.size(), 1u);

  engine.AddReplyLine(100, RecordAt(11, 2, 10, 0, 1002));
  engine.AddReplyLine(100, RecordAt(11, 3, 1, 10, 1003));
  engine.AddReplyLine(100, "FINISH");
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].times, (std::vector<std::string>{"20241102-1000", "20241103-0110"}));
  ASSERT_EQ(log[0].closes.size(), 2u);
  EXPECT_NEAR(log[0].closes[0], 10.02, 1e-9);
  // The older stretch went into the received bars, which went to the stretch
  // holding their newest text: one stretch is left, holding every bar.
  set = engine.FindEntries("00005D");
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->size(), 1u);
  const CHistoryCacheEntry& holder = *set->front();
  EXPECT_EQ(holder.first, "20241102-1000");
  EXPECT_EQ(holder.last, "20241103-0110");
  const CPriceSeries& s = *holder.series;
  ASSERT_GE(s.GetBarCount(), 3);
  EXPECT_NEAR(s.PeekBar(0)->GetClose(), 10.02, 1e-9);
  EXPECT_EQ(s.PeekBar(s.GetBarCount() - 1)->GetTime(), K(2024, 11, 3, 1, 10, 0));
}

TEST_F(HistoryCacheTest, SavingGoesOnPastAFileItCannotWrite) {
  CHistoryCacheEngine engine(folder);
  for (const char* code : {"00005", "00700"}) {
    CHistoryCacheQuery q = Query(2, 1);
    q.symbol = q.code = code;
    engine.Request(std::move(q));
    const uint16_t id = sender.sent.back().first;
    engine.AddReplyLine(id, DailyRecord(14, 1014));
    engine.AddReplyLine(id, "FINISH");
  }
  // A folder where the first file should go: it cannot be written.
  fs::create_directory(folder / "H00005.D_");
  logLines.clear();
  EXPECT_EQ(engine.SaveFiles(), 0);
  EXPECT_TRUE(fs::is_regular_file(folder / "H00700.D_"));
  EXPECT_NE(logLines.find("00005D not saved"), std::string::npos) << logLines;

  // Without a data folder nothing is written.
  CHistoryCacheEngine blocked(folder / "H00700.D_" / "data");
  EXPECT_EQ(blocked.SaveFiles(), 0);
}

// Codes that differ only by case or by the "H" of short numbers are cached
// apart, and each finds its own bars after a restart.
TEST_F(HistoryCacheTest, CodesThatOnceSharedAFileKeepTheirOwnBars) {
  const char* codes[] = {"abc", "ABC", "5", "H5"};
  {
    CHistoryCacheEngine engine(folder);
    int close = 1001;
    for (const char* code : codes) {
      CHistoryCacheQuery q = Query(2, 1);
      q.symbol = q.code = code;
      engine.Request(std::move(q));
      const uint16_t id = sender.sent.back().first;
      engine.AddReplyLine(id, DailyRecord(14, close++));
      engine.AddReplyLine(id, "FINISH");
    }
    EXPECT_EQ(engine.SaveFiles(), 1);
  }
  for (const char* name : {"%61%62%63.D_", "ABC.D_", "H5.D_", "%485.D_"})
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;

  CHistoryCacheEngine engine(folder);
  double close = 10.01;
  for (const char* code : codes) {
    CHistoryCacheQuery q = Query(2, 1);
    q.symbol = q.code = code;
    const auto* set = engine.LoadFile(q);
    ASSERT_NE(set, nullptr) << code;
    ASSERT_EQ(set->size(), 1u) << code;
    ASSERT_EQ(set->front()->series->GetBarCount(), 1) << code;
    EXPECT_NEAR(set->front()->series->PeekBar(0)->GetClose(), close, 1e-9) << code;
    close += 0.01;
  }
  // Clearing one leaves the other's file.
  engine.ClearSymbol("abc", 'D');
  EXPECT_FALSE(fs::exists(folder / "%61%62%63.D_"));
  EXPECT_TRUE(fs::exists(folder / "ABC.D_"));
}

TEST_F(HistoryCacheTest, SeriesThatDoNotFitTheFileStayInMemory) {
  struct Case {
    const char* what;
    std::string record;
    const char* problem;
  } cases[] = {
      // A price of 300000 x 10000 does not fit 32 bits.
      {"price", DailyRecord(20, 30000000), "price beyond"},
      // 2040 ('A' + 60) is past what a 32-bit time holds.
      {"time", "R}CNAA O3e82 C3f22 H3fc2 L3e42 V10 T10 ", "beyond 32 bits"},
  };
  for (const Case& c : cases) {
    WriteFile(FilePath(), Fixture());
    SetHistoryRequestIdCounterForTesting(0);
    CHistoryCacheEngine engine(folder);
    CHistoryCacheQuery q = Query(1, 1);
    q.end = q.wantedEnd = K(2025, 3, 20, 16, 0, 0);
    engine.Request(std::move(q));
    engine.AddReplyLine(100, c.record);
    engine.AddReplyLine(100, "FINISH");
    const auto* set = engine.FindEntries("00005D");
    ASSERT_NE(set, nullptr) << c.what;
    int32_t bars = 0;
    for (const auto& e : *set) bars += e->series->GetBarCount();
    EXPECT_EQ(bars, 3) << c.what;  // kept in memory with the cached two
    logLines.clear();
    EXPECT_EQ(engine.SaveFiles(), 0) << c.what;
    EXPECT_EQ(ReadFile(FilePath()), Fixture()) << c.what;  // the old file is kept as it was
    EXPECT_NE(logLines.find(c.problem), std::string::npos) << logLines;
    engine.Shutdown();
  }
}

TEST_F(HistoryCacheTest, ClearingASymbol) {
  WriteFile(FilePath(), Fixture());
  CHistoryCacheEngine engine(folder);
  engine.Request(Query(2, 1));  // loads the file, then one bar is out
  ASSERT_EQ(engine.GetPendingCount(), 1);
  engine.ClearSymbol("00005", 'D');  // a request is out: nothing happens
  EXPECT_NE(engine.FindEntries("00005D"), nullptr);
  EXPECT_TRUE(fs::exists(FilePath()));
  engine.AddReplyLine(100, "FINISH");
  engine.ClearSymbol("00005", 'D');
  EXPECT_EQ(engine.FindEntries("00005D"), nullptr);
  EXPECT_FALSE(fs::exists(FilePath()));
}

TEST_F(HistoryCacheTest, TheDataCacheRoutesRepliesAndPassesRealTimeQueriesOn) {
  CHistoryManager manager;
  SetHistoryManager(&manager);
  CHistoryDataCache cache(folder);
  CHistoryCacheQuery q = Query(-11, 3);
  q.period = CBarPeriod(kPeriodPerTick);
  cache.Request(std::move(q));
  EXPECT_EQ(cache.GetEngine().GetPendingCount(), 0);
  EXPECT_EQ(manager.GetOutstandingCount(), 1);

  cache.Request(Query(5, 1));
  ASSERT_TRUE(cache.IsPending(101));
  // "DT" + the two id bytes ('!' and '&' for 101) + '+' + records.
  EXPECT_TRUE(RouteHistoryReplyToCache(cache, "DT!&+ " + DailyRecord(13, 1013) + DailyRecord(14, 1014)));
  EXPECT_TRUE(RouteHistoryReplyToCache(cache, "DS!&+ 2"));  // a good status: nothing happens
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(RouteHistoryReplyToCache(cache, "DT!&-"));
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0].times.size(), 2u);
  // A bad status fails the request.
  cache.Request(Query(5, 2));
  const uint16_t id = sender.sent.back().first;
  EXPECT_TRUE(RouteHistoryReplyToCache(
      cache, "DS" + std::string(1, char(id / 95 + 32)) + std::string(1, char(id % 95 + 32)) + "+ 0"));
  EXPECT_TRUE(log.back().end);
  EXPECT_FALSE(cache.IsPending(id));
  // Not history replies, or malformed.
  EXPECT_FALSE(RouteHistoryReplyToCache(cache, "DT85+ R"));
  EXPECT_FALSE(RouteHistoryReplyToCache(cache, "DT!"));
  EXPECT_FALSE(RouteHistoryReplyToCache(cache, "XX!&+"));
}

// A reply as the loopback quote server sends it for "DR!% 00005 D #3
// nCNSG00 OHLCVTI" (after the record's four-character id).
TEST_F(HistoryCacheTest, ARepliedSeriesFromTheQuoteServerIsRead) {
  CHistoryDataCache cache(folder);
  cache.Request(Query(3, 1));
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0].second, "DR!% 00005 D #50 nCNSG00 OHLCVTI");
  for (const char* text :
       {"DS!%+ 3",
        "DT!%+ RnCLAA O18332 H183d2 L17752 C17752 V1627e00 T53274180 RnCMAA O18292 H19002 L18292 C18f12 V1627e00 "
        "T586a5380 RnCNAA O19052 H19142 L185b2 C186a2 V1a2f200 T66481500",
        "DT!%-"})
    EXPECT_TRUE(RouteHistoryReplyToCache(cache, text)) << text;
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].times, (std::vector<std::string>{"20250312-0000", "20250313-0000", "20250314-0000"}));
  const std::vector<double> closes{60.05, 63.85, 62.50};
  ASSERT_EQ(log[0].closes.size(), closes.size());
  for (size_t i = 0; i < closes.size(); ++i) EXPECT_NEAR(log[0].closes[i], closes[i], 1e-9);
  EXPECT_TRUE(log[1].end);
}

}  // namespace CV_TEST_NS
