// The program links' road: another program of the same user reaches the
// export window and the spreadsheet link service over their sockets in the
// running program, against the loopback quote server.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <map>
#include <set>

#include "road_fixture.h"
#include "settings/app_settings.h"
#include "shell/links/link_frames.h"
#include "shell/ui/links/export_data_dlg.h"
#include "shell/ui/links/link_host.h"
#include "shell/view/view_client.h"
#include "store/items/quote_item_table.h"

namespace CV_TEST_NS {

// A client of one of the services; reads without blocking while the
// program's events run.
class LinkClient {
 public:
  explicit LinkClient(const std::string& path) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~LinkClient() { ::close(fd); }
  void Send(const std::string& bytes) const { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  void Read() {
    char buffer[8192];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) {
      frames.Append(std::string_view(buffer, static_cast<size_t>(n)));
      lines.Append(std::string_view(buffer, static_cast<size_t>(n)));
    }
  }
  // The next frame of the code (others are kept aside), within the limit.
  bool NextFrame(uint32_t code, CExportFrame& out, int limitMs = 15000) {
    bool found = false;
    testsupport::RunEventsUntil(
        [&] {
          if (found) return true;
          Read();
          CExportFrame frame;
          while (frames.Next(frame) == CExportFrameReader::Result::kFrame) other.push_back(frame);
          for (auto it = other.begin(); it != other.end(); ++it)
            if (it->code == code) {
              out = *it;
              other.erase(it);
              found = true;
              break;
            }
          return found;
        },
        limitMs);
    return found;
  }
  // Sends all of the bytes while the program's events run, reading what
  // comes back meanwhile; false when they could not all go within the limit.
  bool SendAll(const std::string& bytes, int limitMs = 30000) {
    size_t sent = 0;
    return testsupport::RunEventsUntil(
        [&] {
          const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
          if (n > 0) sent += static_cast<size_t>(n);
          Read();
          return sent == bytes.size();
        },
        limitMs);
  }
  bool NextLine(std::string& out, int limitMs = 15000) {
    bool found = false;
    testsupport::RunEventsUntil(
        [&] {
          if (!found) {
            Read();
            found = lines.Next(out) == CDdeLineReader::Result::kLine;
          }
          return found;
        },
        limitMs);
    return found;
  }
  int fd = -1;
  bool connected = false;
  CExportFrameReader frames{CExportFrameReader::kMaxAnswerData};
  CDdeLineReader lines;
  std::vector<CExportFrame> other;
};

std::string Text(const CExportFrame& frame) { return frame.data.substr(0, frame.data.find('\0')); }

std::string ItemRequest(uint32_t window, uint32_t tag, int32_t type, const std::string& symbol) {
  std::string out(32, '\0');
  std::memcpy(out.data(), &window, 4);
  std::memcpy(out.data() + 4, &tag, 4);
  std::memcpy(out.data() + 8, &type, 4);
  std::memcpy(out.data() + 12, symbol.data(), std::min<size_t>(symbol.size(), 20));
  return out;
}

// A history request (444 by count, 555 by range); times as year, month,
// day, hour, minute, second.
std::string HistoryRequest(uint32_t window, uint32_t tag, char period, int32_t count,
                           const std::array<uint16_t, 6>& start, const std::array<uint16_t, 6>& end,
                           const std::string& symbol) {
  std::string out(68, '\0');
  std::memcpy(out.data(), &window, 4);
  std::memcpy(out.data() + 4, &tag, 4);
  out[8] = period;
  std::memcpy(out.data() + 12, &count, 4);
  auto time = [&](size_t at, const std::array<uint16_t, 6>& t) {
    // Year, month, (day of week), day, hour, minute, second, (ms).
    const uint16_t parts[8] = {t[0], t[1], 0, t[2], t[3], t[4], t[5], 0};
    std::memcpy(out.data() + at, parts, 16);
  };
  time(16, start);
  time(32, end);
  std::memcpy(out.data() + 48, symbol.data(), std::min<size_t>(symbol.size(), 20));
  return out;
}

int32_t Int32At(const std::string& bytes, size_t at) {
  int32_t v = 0;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
double DoubleAt(const std::string& bytes, size_t at) {
  double v = 0;
  std::memcpy(&v, bytes.data() + at, 8);
  return v;
}
uint16_t Uint16At(const std::string& bytes, size_t at) {
  uint16_t v = 0;
  std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

class LinksRoadTest : public roadtest::ProgramTest {
 protected:
  CLinkServicesHost& Host() {
    CLinkServicesHost* host = CLinkServicesHost::Of(&Frame());
    EXPECT_NE(host, nullptr);
    return *host;
  }
  // The program online against the server, and a client of the export
  // service or (dde) of the spreadsheet link service; null when either
  // could not be reached.
  std::unique_ptr<LinkClient> StartAndConnect(bool dde) {
    StartServer();
    Start(true);
    if (!WaitOnline()) return nullptr;
    const CLocalServer& server = dde ? Host().Dde().GetServer() : Host().Export().GetServer();
    if (!server.IsListening()) return nullptr;
    auto client = std::make_unique<LinkClient>(server.GetPath());
    return client->connected ? std::move(client) : nullptr;
  }
};

TEST_F(LinksRoadTest, ExportClientShakesHandsAndFollowsLiveUpdatesWithinTheSymbolLimit) {
  std::unique_ptr<LinkClient> client = StartAndConnect(false);
  ASSERT_NE(client, nullptr);

  client->Send(EncodeExportFrame(111, std::string("Nkoz yxTgznlopdx.") + '\0'));
  CExportFrame frame;
  ASSERT_TRUE(client->NextFrame(666, frame));
  EXPECT_EQ(Text(frame), "ruDuvirizod init OK!");

  // The last trade of 00005 follows the server's moving prices.
  client->Send(EncodeExportFrame(222, ItemRequest(77, 0x00010002, 1, "00005")));
  std::set<std::string> values;
  while (values.size() < 3 && client->NextFrame(777, frame)) {
    ASSERT_GE(frame.data.size(), 36u);
    EXPECT_EQ(frame.data.substr(0, 4), std::string("\x02\x00\x01\x00", 4));
    EXPECT_EQ(frame.data.substr(8, 4), std::string("\x01\x00\x00\x00", 4));
    values.insert(frame.data.substr(33, frame.data.size() - 36));
  }
  EXPECT_GE(values.size(), 3u) << "the value did not move";

  // 100 symbols are admitted (00005 and 99 horses); the next is refused.
  int sent = 0;
  for (int race = 1; race <= 4 && sent < 99; ++race)
    for (const char* kind : {"W", "P"})
      for (int horse = 1; horse <= 14 && sent < 99; ++horse, ++sent)
        client->Send(
            EncodeExportFrame(222, ItemRequest(77, 100 + static_cast<uint32_t>(sent), 1,
                                               "R" + std::to_string(race) + kind + "." + std::to_string(horse))));
  ASSERT_TRUE(Until([&] { return Host().Export().GetView().GetExportSymbolCount() == 100; }, 20000));
  client->Send(EncodeExportFrame(222, ItemRequest(77, 999, 1, "00700")));
  bool refused = false;
  while (!refused && client->NextFrame(666, frame))
    refused = Text(frame) ==
              "WARNING: Request Update Item. Symbol = [00700], tag = 999, type = 1. Symbol limits reached. max = 100";
  EXPECT_TRUE(refused);
}

TEST_F(LinksRoadTest, ExportClientGetsTheServersDailyBarsByCountAndByRange) {
  std::unique_ptr<LinkClient> client = StartAndConnect(false);
  ASSERT_NE(client, nullptr);

  // The last 20 daily bars of 00005 up to the server's day.
  client->Send(EncodeExportFrame(
      444, HistoryRequest(91, 0x00070003, 'D', 20, {2025, 3, 1, 0, 0, 0}, {2025, 3, 14, 23, 59, 0}, "00005")));
  CExportFrame frame;
  ASSERT_TRUE(client->NextFrame(888, frame, 20000)) << "no bars came";
  ASSERT_GE(frame.data.size(), 36u);
  EXPECT_EQ(Int32At(frame.data, 0), 0x00070003);
  EXPECT_EQ(Int32At(frame.data, 4), 72);
  EXPECT_EQ(frame.data[8], 'D');
  EXPECT_EQ(Text(CExportFrame{0, frame.data.substr(9, 21)}), "00005");
  const int32_t n = Int32At(frame.data, 32);
  EXPECT_EQ(n, 20);
  ASSERT_EQ(frame.data.size(), 36u + 72u * static_cast<size_t>(n));
  // Oldest first, trading days up to the 14th, with prices that hold together.
  int previous = 0;
  for (int32_t i = 0; i < n; ++i) {
    const size_t at = 36 + 72 * static_cast<size_t>(i);
    const int day =
        Uint16At(frame.data, at) * 10000 + Uint16At(frame.data, at + 2) * 100 + Uint16At(frame.data, at + 4);
    EXPECT_GT(day, previous) << i;
    previous = day;
    const double open = DoubleAt(frame.data, at + 16), high = DoubleAt(frame.data, at + 24);
    const double low = DoubleAt(frame.data, at + 32), close = DoubleAt(frame.data, at + 40);
    EXPECT_GT(low, 0.0) << i;
    EXPECT_LE(low, std::min(open, close)) << i;
    EXPECT_GE(high, std::max(open, close)) << i;
  }
  EXPECT_EQ(previous, 20250314);

  // By range: the bars of the first two weeks of March.
  client->Send(EncodeExportFrame(
      555, HistoryRequest(91, 0x00070004, 'D', 0, {2025, 3, 3, 0, 0, 0}, {2025, 3, 14, 0, 0, 0}, "00005")));
  ASSERT_TRUE(client->NextFrame(888, frame, 20000)) << "no bars came for the range";
  EXPECT_EQ(Int32At(frame.data, 0), 0x00070004);
  const int32_t inRange = Int32At(frame.data, 32);
  EXPECT_GE(inRange, 9);
  EXPECT_LE(inRange, 10);
  ASSERT_EQ(frame.data.size(), 36u + 72u * static_cast<size_t>(inRange));
  EXPECT_EQ(Uint16At(frame.data, 36 + 4), 3);

  // One-minute bars of a symbol the program had not asked for yet: its
  // record is requested first, then the bars, the newest at the server's
  // clock.
  client->Send(EncodeExportFrame(
      444, HistoryRequest(91, 0x00070005, 'M', 30, {2025, 3, 14, 0, 0, 0}, {2025, 3, 14, 10, 30, 0}, "00700")));
  ASSERT_TRUE(client->NextFrame(888, frame, 20000)) << "no minute bars came";
  EXPECT_EQ(Int32At(frame.data, 0), 0x00070005);
  EXPECT_EQ(frame.data[8], 'M');
  const int32_t minutes = Int32At(frame.data, 32);
  ASSERT_EQ(minutes, 30);
  const size_t last = 36 + 72 * 29;
  EXPECT_EQ(Uint16At(frame.data, last + 4), 14);
  EXPECT_EQ(Uint16At(frame.data, last + 6) * 100 + Uint16At(frame.data, last + 8), 1030);
}

// The bars of one answer as (year, month, day, hour, minute, second).
std::vector<std::array<uint16_t, 6>> BarTimes(const CExportFrame& frame) {
  std::vector<std::array<uint16_t, 6>> out;
  for (size_t at = 36; at + 72 <= frame.data.size(); at += 72)
    out.push_back({Uint16At(frame.data, at), Uint16At(frame.data, at + 2), Uint16At(frame.data, at + 4),
                   Uint16At(frame.data, at + 6), Uint16At(frame.data, at + 8), Uint16At(frame.data, at + 10)});
  return out;
}

TEST_F(LinksRoadTest, ExportClientGetsIntradayBarsByRangeAsByCount) {
  std::unique_ptr<LinkClient> client = StartAndConnect(false);
  ASSERT_NE(client, nullptr);
  // The header of an answer, byte by byte.
  auto header = [](uint32_t tag, char period, const std::string& symbol, int32_t n) {
    std::string out(36, '\0');
    std::memcpy(out.data(), &tag, 4);
    out[4] = 72;
    out[8] = period;
    std::memcpy(out.data() + 9, symbol.data(), symbol.size());
    std::memcpy(out.data() + 32, &n, 4);
    return out;
  };
  using Time = std::array<uint16_t, 6>;
  // The one-minute bars of a day of March 2025 from one minute to another,
  // each named by the minute it ends.
  auto minutes = [](uint16_t day, int from, int to) {
    std::vector<Time> out;
    for (int m = from; m <= to; ++m)
      out.push_back({2025, 3, day, static_cast<uint16_t>(m / 60), static_cast<uint16_t>(m % 60), 0});
    return out;
  };
  // Each symbol and letter may take 500 bars: a case asks for its bars
  // twice.
  struct Case {
    char period;
    const char* symbol;
    Time start, end;
    std::vector<Time> times;
  } cases[] = {
      // Minutes of the morning up to the server's clock, 10:30.
      {'M', "00005", {2025, 3, 14, 10, 0, 0}, {2025, 3, 14, 10, 30, 0}, minutes(14, 10 * 60, 10 * 60 + 30)},
      // An afternoon of minutes (trading from 13:00 to 16:00): the server
      // answers in blocks of 100 bars, the program in one block of 180.
      {'M', "00001", {2025, 3, 13, 13, 0, 0}, {2025, 3, 13, 16, 0, 0}, minutes(13, 13 * 60 + 1, 16 * 60)},
      // Hours of two days up to the server's clock, each named by the hour
      // it ends (09:30 to 12:00 and 13:00 to 16:00).
      {'H',
       "00005",
       {2025, 3, 13, 0, 0, 0},
       {2025, 3, 14, 23, 59, 0},
       {{2025, 3, 13, 10, 0, 0},
        {2025, 3, 13, 11, 0, 0},
        {2025, 3, 13, 12, 0, 0},
        {2025, 3, 13, 14, 0, 0},
        {2025, 3, 13, 15, 0, 0},
        {2025, 3, 13, 16, 0, 0},
        {2025, 3, 14, 10, 0, 0}}},
  };
  uint32_t tag = 0x00090000;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("period ") + c.period + " of " + c.symbol);
    const uint32_t rangeTag = ++tag;
    client->Send(EncodeExportFrame(555, HistoryRequest(91, rangeTag, c.period, 0, c.start, c.end, c.symbol)));
    CExportFrame range;
    ASSERT_TRUE(client->NextFrame(888, range, 20000)) << "no bars came for the range";
    ASSERT_GE(range.data.size(), 36u);
    const int32_t n = Int32At(range.data, 32);
    EXPECT_EQ(range.data.substr(0, 36), header(rangeTag, c.period, c.symbol, n));
    ASSERT_EQ(range.data.size(), 36u + 72u * static_cast<size_t>(n));
    EXPECT_EQ(BarTimes(range), c.times);
    ASSERT_GE(n, 1);
    for (int32_t i = 0; i < n; ++i) {
      // The second and the four bytes after it are 0; the prices hold
      // together.
      const size_t at = 36 + 72 * static_cast<size_t>(i);
      EXPECT_EQ(range.data.substr(at + 10, 6), std::string(6, '\0')) << i;
      const double open = DoubleAt(range.data, at + 16), high = DoubleAt(range.data, at + 24);
      const double low = DoubleAt(range.data, at + 32), close = DoubleAt(range.data, at + 40);
      EXPECT_GT(low, 0.0) << i;
      EXPECT_LE(low, std::min(open, close)) << i;
      EXPECT_GE(high, std::max(open, close)) << i;
    }
    // The same bars, asked for by count up to the range's newest bar, come
    // byte for byte alike.
    const uint32_t countTag = ++tag;
    client->Send(EncodeExportFrame(444, HistoryRequest(91, countTag, c.period, n, c.start, c.times.back(), c.symbol)));
    CExportFrame byCount;
    ASSERT_TRUE(client->NextFrame(888, byCount, 20000)) << "no bars came by count";
    EXPECT_EQ(byCount.data.substr(0, 36), header(countTag, c.period, c.symbol, n));
    EXPECT_EQ(byCount.data.substr(36), range.data.substr(36));
  }
}

TEST_F(LinksRoadTest, TheHandshakeTextIsTheStoredSetting) {
  // The settings object outlives the program; later tests get the text back.
  struct Restore {
    std::string text = AppSettings().m_strExportHandshake;
    ~Restore() { AppSettings().m_strExportHandshake = text; }
  } restore;
  StartServer();
  GetRegistry().SetString("General", "Export Handshake", "road key");
  ASSERT_TRUE(GetRegistry().Save());
  Start(true);
  ASSERT_TRUE(WaitOnline());
  LinkClient client(Host().Export().GetServer().GetPath());
  ASSERT_TRUE(client.connected);
  // Answers keep their order on one connection: the built-in text gets
  // none, so the unknown code's answer comes first.
  client.Send(EncodeExportFrame(111, std::string("Nkoz yxTgznlopdx.") + '\0'));
  client.Send(EncodeExportFrame(1, ""));
  client.Send(EncodeExportFrame(111, std::string("road key") + '\0'));
  CExportFrame frame;
  ASSERT_TRUE(client.NextFrame(666, frame));
  EXPECT_EQ(Text(frame), "Invalid protocol type 1");
  ASSERT_TRUE(client.NextFrame(666, frame));
  EXPECT_EQ(Text(frame), "ruDuvirizod init OK!");
}

TEST_F(LinksRoadTest, OfflineProgramAnswersEveryRequestWithTheOfflineText) {
  StartServer();
  Start(false);
  LinkClient client(Host().Export().GetServer().GetPath());
  ASSERT_TRUE(client.connected);
  client.Send(EncodeExportFrame(222, ItemRequest(5, 1, 1, "00005")));
  CExportFrame frame;
  ASSERT_TRUE(client.NextFrame(666, frame));
  EXPECT_EQ(Text(frame), "WARNING: corvanti offline. make sure corvanti online first.");
}

TEST_F(LinksRoadTest, SpreadsheetLinkAdvisesTheLiveValue) {
  std::unique_ptr<LinkClient> client = StartAndConnect(true);
  ASSERT_NE(client, nullptr);
  client->Send("CONNECT Corvanti\nADVISE 00005 L133@1:1\n");
  std::string line;
  ASSERT_TRUE(client->NextLine(line));
  EXPECT_EQ(line, "ACK");
  ASSERT_TRUE(client->NextLine(line));
  EXPECT_EQ(line, "ACK");
  std::set<std::string> values;
  while (values.size() < 2 && client->NextLine(line)) {
    ASSERT_EQ(line.rfind("DATA 00005 L133@1:1 ", 0), 0u) << line;
    const std::string value = line.substr(20);
    if (value.empty()) continue;
    EXPECT_NE(value.find_first_of("0123456789"), std::string::npos) << value;
    values.insert(value);
  }
  EXPECT_GE(values.size(), 2u);
}

// Watchers of a field of a symbol in the program's quote item table.
int FieldWatchers(const std::string& code, int field) {
  CQuoteItemTable* table = CViewDataClient::GetItemTable();
  if (!table) return 0;
  const int idx = table->FindField(CViewDataClient::PadSymbol(code, false), field);
  const CQuoteItem* item = idx < 0 ? nullptr : table->GetItem(CQuoteItemTable::ArrayOfField(field), idx);
  return item ? item->GetWatcherCount() : 0;
}

TEST_F(LinksRoadTest, AFloodingExportClientIsBoundedAndWhatItAskedForGoesWhenItLeaves) {
  std::unique_ptr<LinkClient> client = StartAndConnect(false);
  ASSERT_NE(client, nullptr);
  CCorvantiViewExport& view = Host().Export().GetView();
  const int before = FieldWatchers("00005", 133);
  // The last trade of 00005 under 5,000 tags.
  std::string flood;
  for (uint32_t tag = 1; tag <= 5000; ++tag) flood += EncodeExportFrame(222, ItemRequest(77, tag, 1, "00005"));
  ASSERT_TRUE(client->SendAll(flood));
  // The client's bound holds; the rest is refused, the last one too.
  CExportFrame frame;
  bool refused = false;
  while (!refused && client->NextFrame(666, frame, 30000))
    refused =
        Text(frame) ==
        "WARNING: Request Update Item. Symbol = [00005], tag = 5000, type = 1. Subscription limits reached. max = "
        "700";
  EXPECT_TRUE(refused);
  EXPECT_EQ(view.GetSubscriptionCount(), 700u);
  EXPECT_EQ(FieldWatchers("00005", 133), before + 700);

  // The client leaves: its subscriptions and their watches go.
  client.reset();
  EXPECT_TRUE(Until([&] { return view.GetSubscriptionCount() == 0; }, 10000)) << view.GetSubscriptionCount();
  EXPECT_EQ(FieldWatchers("00005", 133), before);
}

TEST_F(LinksRoadTest, AFloodingSpreadsheetClientIsBoundedAndItsLinksGoWhenItLeaves) {
  std::unique_ptr<LinkClient> client = StartAndConnect(true);
  ASSERT_NE(client, nullptr);
  CDdeService& service = Host().Dde().GetService();
  const int before = FieldWatchers("00005", 133);
  std::string flood = "CONNECT Corvanti\n";
  for (int i = 0; i < 5000; ++i) flood += "ADVISE 00005 L133#" + std::to_string(i) + "\n";
  ASSERT_TRUE(client->SendAll(flood));
  // 1,000 links are taken, the rest refused.
  std::map<std::string, int> answers;
  std::string line;
  while (answers["ACK"] + answers["NACK"] < 5001 && client->NextLine(line, 30000))
    if (line.rfind("DATA ", 0) != 0) ++answers[line];
  EXPECT_EQ(answers["ACK"], 1 + 1000);
  EXPECT_EQ(answers["NACK"], 4000);
  EXPECT_EQ(service.GetLinkCount(), 1000u);
  EXPECT_TRUE(Until([&] { return FieldWatchers("00005", 133) == before + 1000; }, 10000));

  // The client leaves: its links, their values and their watches go.
  client.reset();
  EXPECT_TRUE(Until([&] { return service.GetLinkCount() == 0; }, 10000)) << service.GetLinkCount();
  EXPECT_EQ(FieldWatchers("00005", 133), before);
}

TEST_F(LinksRoadTest, DataExportDialogOpensFromTheToolsMenuAndStoresTheChosenMethod) {
  StartServer();
  Start(true);
  ASSERT_TRUE(WaitOnline());
  QAction* command = nullptr;
  for (QAction* a : Frame().menuBar()->actions())
    if (!command) command = ActionByText(a->menu(), QStringLiteral("Export Data Setting"));
  ASSERT_NE(command, nullptr);
  ASSERT_TRUE(command->isEnabled()) << "the login grants the export right";
  int dialogs = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<CExportDataDlg*>(QApplication::activeModalWidget());
    if (!dialog) return;
    ++dialogs;
    dialog->MethodCombo()->setCurrentIndex(2);
    testsupport::GrabToPng(*dialog, "road_links_export_data");
    dialog->accept();
  });
  answer.start(20);
  command->trigger();
  answer.stop();
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(AppSettings().m_nExportMethod, 2u);
  CAppSettings reread;
  reread.LoadGeneral();
  EXPECT_EQ(reread.m_nExportMethod, 2u);
}

}  // namespace CV_TEST_NS
