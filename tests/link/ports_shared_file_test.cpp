// The shared-file port: layout checked byte by byte against the file, and
// client/server pairs exchanging through one file.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "link/connect/port_factory.h"
#include "link/ports/shared_file_port.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Block of slot i and its rings, as the file lays them out.
constexpr int64_t kBlock0 = 100;
constexpr int64_t kSlotSize = 32784;
constexpr int64_t kC2SWrite = 0, kC2SRead = 4, kC2SData = 8;
constexpr int64_t kS2CWrite = 16392, kS2CRead = 16396, kS2CData = 16400;

class PortsSharedFileTest : public ::testing::Test {
 protected:
  std::string Bytes(int64_t offset, size_t count) {
    std::ifstream in(m_file, std::ios::binary);
    in.seekg(offset);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
  }
  void Poke(int64_t offset, const std::string& bytes) {
    std::fstream io(m_file, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(offset);
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  static std::string Le(uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  }
  // A file laid out by hand: `slots` slots, all offered, rings empty.
  void MakeFile(int slots) {
    std::string image(static_cast<size_t>(100 + slots * kSlotSize), '\0');
    for (int i = 0; i < slots; ++i) image[static_cast<size_t>(i)] = '\x01';
    std::ofstream(m_file, std::ios::binary).write(image.data(), static_cast<std::streamsize>(image.size()));
  }
  static std::unique_ptr<CKVRFilePort> Client() {
    auto port = std::make_unique<CKVRFilePort>(65536, 65536, 0);
    port->SetPollInterval(0);
    return port;
  }
  static std::string Take(CCommPort& port) {
    char buffer[20000];
    const int32_t n = port.Read(buffer, sizeof buffer, 1);
    return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
  }

  testsupport::TempHome m_home{"cvshared"};
  std::string m_file = (m_home.Path() / "link.shr").string();
};

TEST_F(PortsSharedFileTest, ServerLaysOutTheFileAndDeletesItWhenGone) {
  {
    CKVRFilePort server(16384, 0);
    EXPECT_EQ(server.GetVersion(), "KVR File Port v1.00");
    // Without a slot count the server side does nothing.
    EXPECT_EQ(server.Accept(m_file, 0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_file));
    ASSERT_EQ(server.PrepareListen(0, 0, 3), 1);
    EXPECT_EQ(server.Accept(m_file, 0), nullptr);
    ASSERT_EQ(std::filesystem::file_size(m_file), 100u + 3u * 32784u);
    EXPECT_EQ(Bytes(0, 100), std::string("\x01\x01\x01", 3) + std::string(97, '\0'));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Bytes(kBlock0 + i * kSlotSize + kC2SWrite, 8), std::string(8, '\0'));
      EXPECT_EQ(Bytes(kBlock0 + i * kSlotSize + kS2CWrite, 8), std::string(8, '\0'));
    }
  }
  EXPECT_FALSE(std::filesystem::exists(m_file));

  const struct { int32_t asked, kept; } counts[] = {{1, 1}, {100, 100}, {0, 100}, {101, 100}, {-5, 100}};
  for (const auto& c : counts) {
    CKVRFilePort server(16384, 0);
    server.PrepareListen(0, 0, c.asked);
    EXPECT_EQ(server.GetSlotCount(), c.kept) << c.asked;
  }
}

TEST_F(PortsSharedFileTest, ClientsClaimSlotsInOrderAndTheServerConnectsThem) {
  CKVRFilePort server(16384, 0);
  server.SetPollInterval(0);
  server.PrepareListen(0, 0, 2);
  EXPECT_EQ(server.Accept(m_file, 0), nullptr);

  auto made = CreatePortByType("SharedFile", 65536, 65536);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassName(), "CKVRFilePort");
  auto* first = static_cast<CKVRFilePort*>(made.get());
  first->SetPollInterval(0);
  first->Open("");
  first->Connect(m_file);
  auto second = Client();
  second->Connect(m_file);
  ASSERT_TRUE(first->IsConnected());
  ASSERT_TRUE(second->IsConnected());
  EXPECT_EQ(first->GetSlot(), 0);
  EXPECT_EQ(second->GetSlot(), 1);
  EXPECT_EQ(Bytes(0, 2), "\x02\x02");
  // No slot left: the third stays closed.
  auto third = Client();
  third->Connect(m_file);
  EXPECT_FALSE(third->IsConnected());

  std::unique_ptr<CCommPort> a = server.Accept(m_file, 0);
  std::unique_ptr<CCommPort> b = server.Accept(m_file, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Bytes(0, 2), "\x03\x03");

  // Client to server: the bytes and the write index land where the layout
  // says, and the server's read index follows.
  first->Write("hello", 5);
  first->Transmit();
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 4), Le(5));
  EXPECT_EQ(Bytes(kBlock0 + kC2SData, 5), "hello");
  EXPECT_EQ(Take(*a), "hello");
  EXPECT_EQ(Bytes(kBlock0 + kC2SRead, 4), Le(5));
  EXPECT_EQ(Take(*b), "");

  // Server to the second client, in slot 1's block.
  b->Write("pong!", 5);
  b->Transmit();
  EXPECT_EQ(Bytes(kBlock0 + kSlotSize + kS2CWrite, 4), Le(5));
  EXPECT_EQ(Bytes(kBlock0 + kSlotSize + kS2CData, 5), "pong!");
  EXPECT_EQ(Take(*second), "pong!");
  EXPECT_EQ(Take(*first), "");
}

TEST_F(PortsSharedFileTest, WrappedRingsAreReadAndWrittenInTwoPieces) {
  MakeFile(1);
  auto client = Client();
  client->Connect(m_file);
  ASSERT_TRUE(client->IsConnected());
  // Server-to-client ring written by hand: W = 2, R = 16380, "ABCD" at the
  // end of the data and "EF" at its start.
  Poke(kBlock0 + kS2CWrite, Le(2) + Le(16380));
  Poke(kBlock0 + kS2CData + 16380, "ABCD");
  Poke(kBlock0 + kS2CData, "EF");
  EXPECT_EQ(Take(*client), "ABCDEF");
  EXPECT_EQ(Bytes(kBlock0 + kS2CRead, 4), Le(2));

  // Client-to-server ring empty at 16382: the write wraps.
  Poke(kBlock0 + kC2SWrite, Le(16382) + Le(16382));
  client->Write("xyz12", 5);
  client->Flush();
  EXPECT_EQ(Bytes(kBlock0 + kC2SData + 16382, 2), "xy");
  EXPECT_EQ(Bytes(kBlock0 + kC2SData, 3), "z12");
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 4), Le(3));
  EXPECT_EQ(client->GetPendingOutput(), 0);

  // A full ring (R = W + 1) takes nothing; the bytes wait in the send ring.
  Poke(kBlock0 + kC2SWrite, Le(100) + Le(101));
  client->Write("wait", 4);
  client->Flush();
  EXPECT_EQ(client->GetPendingOutput(), 4);
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 4), Le(100));
  // Room for two bytes only: two leave, two wait.
  Poke(kBlock0 + kC2SRead, Le(103));
  client->Flush();
  EXPECT_EQ(client->GetPendingOutput(), 2);
  EXPECT_EQ(Bytes(kBlock0 + kC2SData + 100, 2), "wa");
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 4), Le(102));
}

TEST_F(PortsSharedFileTest, IndexesOutsideTheRingAreRejected) {
  const struct {
    int64_t at;
    uint32_t write, read;
  } bad[] = {
      {kS2CWrite, 16384, 0},
      {kS2CWrite, 0, 0x80000000u},
      {kC2SWrite, 0xFFFFFFFFu, 0},
  };
  for (const auto& c : bad) {
    MakeFile(1);
    auto client = Client();
    client->Connect(m_file);
    ASSERT_TRUE(client->IsConnected());
    Poke(kBlock0 + c.at, Le(c.write) + Le(c.read));
    client->Write("q", 1);
    client->Flush();
    EXPECT_EQ(Take(*client), "");
    EXPECT_FALSE(client->IsConnected()) << c.write << " " << c.read;
    EXPECT_EQ(client->GetBadIndexCount(), 1u);
    EXPECT_STRNE(client->GetStatusText(), "");
    // The indexes in the file are left as they were.
    EXPECT_EQ(Bytes(kBlock0 + c.at, 8), Le(c.write) + Le(c.read));
  }
}

TEST_F(PortsSharedFileTest, ReleasedSlotsAreOfferedAgainAndLostLinksNoticed) {
  CKVRFilePort server(16384, 0);
  server.PrepareListen(0, 0, 1);
  server.Accept(m_file, 0);
  auto client = Client();
  client->Connect(m_file);
  std::unique_ptr<CCommPort> peer = server.Accept(m_file, 0);
  ASSERT_NE(peer, nullptr);
  client->Write("abc", 3);
  client->Flush();
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 4), Le(3));

  client->Close();
  EXPECT_FALSE(client->IsConnected());
  EXPECT_EQ(Bytes(0, 1), std::string(1, '\0'));
  // The server's side sees the slot go at its next poll.
  peer->Poll();
  EXPECT_FALSE(peer->IsConnected());
  // The next accept pass empties the slot's rings and offers it again.
  EXPECT_EQ(server.Accept(m_file, 0), nullptr);
  EXPECT_EQ(Bytes(0, 1), "\x01");
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 8), std::string(8, '\0'));
  EXPECT_EQ(Bytes(kBlock0 + kS2CWrite, 8), std::string(8, '\0'));

  // A file deleted under a connected client: lost at the next poll.
  auto again = Client();
  again->Connect(m_file);
  ASSERT_TRUE(again->IsConnected());
  std::filesystem::remove(m_file);
  again->Poll();
  EXPECT_FALSE(again->IsConnected());
}

TEST_F(PortsSharedFileTest, ABareNameLivesInTheProgramFolder) {
  CKVRFilePort server(16384, 0);
  server.PrepareListen(0, 0, 1);
  EXPECT_EQ(server.Accept("bare.shr", 0), nullptr);
  EXPECT_TRUE(std::filesystem::exists(m_home.Path() / "bare.shr"));
  auto client = Client();
  client->Connect("bare.shr");
  EXPECT_TRUE(client->IsConnected());
  EXPECT_NE(server.Accept("bare.shr", 0), nullptr);
}

TEST_F(PortsSharedFileTest, PollIntervalSpacesFileAccesses) {
  MakeFile(1);
  CKVRFilePort client(4096, 4096, 0);
  client.Connect(m_file);
  ASSERT_TRUE(client.IsConnected());
  client.Write("a", 1);
  client.Flush();
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 4), Le(1));
  // Within 500 ms of the last send nothing goes to the file.
  client.Write("b", 1);
  client.Flush();
  EXPECT_EQ(Bytes(kBlock0 + kC2SWrite, 4), Le(1));
  EXPECT_EQ(client.GetPendingOutput(), 1);
}

}  // namespace CV_TEST_NS
