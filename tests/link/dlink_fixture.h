// Two data links over a loopback port pair: what one port's device takes is
// what the other's device gives. A hand-kept clock steps both timers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/datalink/data_link.h"
#include "memory_port.h"
#include "support/hex.h"

namespace dlinktest {

// Bytes from hex text ("02 00 E0"); blanks are ignored.
using testsupport::Hex;

inline std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// A frame assembled straight from the layout, independent of the link's own
// writer: STX, word, sub-code, payload, zero-sum checksum, ETX, then stuffed
// by the wire rule.
inline std::string HandFrame(uint16_t word, uint8_t sub, const std::string& payload) {
  std::string body = Bytes({word & 0xFF, word >> 8, sub}) + payload;
  unsigned sum = 0;
  for (unsigned char c : body) sum += c;
  body.push_back(static_cast<char>((256 - (sum & 0xFF)) & 0xFF));
  std::string wire = "\x02";
  for (unsigned char c : body) {
    if (c == 0x03)
      wire += "\x05\x02";
    else if (c == 0x05)
      wire += "\x05\x05";
    else
      wire.push_back(static_cast<char>(c));
  }
  wire += "\x03";
  return wire;
}

inline std::string Padded(const std::string& text, size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, '\0');
  return out;
}

// A CONN payload laid out by hand.
inline std::string ConnPayload(char crypt, char auth, const std::string& terminal, const std::string& user,
                               const std::string& password, int frameSize, int window, const std::string& userData,
                               int errorCorrection = -1) {
  std::string p = {'0', crypt, auth};
  p += Padded(terminal, 32) + Padded(user, 32) + Padded(password, 32);
  p += Bytes({frameSize & 0xFF, frameSize >> 8, window});
  p += Padded(userData, 32);
  if (errorCorrection >= 0) p += Bytes({7, 3, errorCorrection});
  return p;
}

// A CALL payload laid out by hand.
inline std::string CallPayload(char command, const std::string& calling, const std::string& called, int callingNo,
                               int calledNo, int priority) {
  std::string p = {command, 0, 0, 0};
  p += Padded(calling, 16) + Padded(called, 16);
  p += Bytes({callingNo & 0xFF, callingNo >> 8, calledNo & 0xFF, calledNo >> 8, priority & 0xFF, priority >> 8});
  return p;
}

// The frames of a wire stream, unstuffed (STX .. ETX each).
inline std::vector<std::string> Unstuff(const std::string& wire) {
  std::vector<std::string> frames;
  std::string cur;
  bool in = false, esc = false;
  for (unsigned char c : wire) {
    if (!in) {
      if (c == 0x02) {
        cur = "\x02";
        in = true;
      }
      continue;
    }
    if (esc) {
      cur.push_back(static_cast<char>(c == 0x02 ? 0x03 : c));
      esc = false;
    } else if (c == 0x05) {
      esc = true;
    } else {
      cur.push_back(static_cast<char>(c));
      if (c == 0x03) {
        frames.push_back(cur);
        in = false;
      }
    }
  }
  return frames;
}

inline uint16_t Word(const std::string& frame) {
  return static_cast<uint16_t>(static_cast<uint8_t>(frame[1]) | static_cast<uint8_t>(frame[2]) << 8);
}

class DataLinkPair : public ::testing::Test {
 protected:
  void Make(CDataLinkSettings clientSettings, CDataLinkSettings serverSettings) {
    clientSettings.role = CDataLinkSettings::kClient;
    serverSettings.role = CDataLinkSettings::kServer;
    client = std::make_unique<CDataLink>(&clientPort, clientSettings);
    server = std::make_unique<CDataLink>(&serverPort, serverSettings);
    client->SetClock([this] { return now; });
    server->SetClock([this] { return now; });
  }

  // Moves what each device took to the other side.
  void Pump() {
    if (!dropClientOutput) serverPort.inbox += clientPort.outbox;
    clientPort.outbox.clear();
    clientPort.inbox += serverPort.outbox;
    serverPort.outbox.clear();
  }

  void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) {
      now += 100;
      client->OnTimer();
      Pump();
      server->OnTimer();
      Pump();
    }
  }

  // Connects the pair; sequenced when `sequenced`.
  void Up(bool sequenced = true, int window = 7) {
    CDataLinkSettings c;
    c.frameSize = 512;
    c.windowSize = window;
    c.errorCorrection = sequenced;
    c.terminal = "T1";
    c.user = "alice";
    c.password = "pw";
    CDataLinkSettings s = c;
    Make(c, s);
    client->Connect();
    server->Connect();
    Tick(3);
    ASSERT_EQ(client->GetLinkState(), CDataLink::kUp);
    ASSERT_EQ(server->GetLinkState(), CDataLink::kUp);
  }

  // Client calls channel `n` on the server and waits for the accept.
  void OpenChannel(int n, const std::string& called = "svc", int priority = 5) {
    ASSERT_EQ(client->CallChannel(n, called, "me", 2, 1, static_cast<uint16_t>(priority)), 1);
    Tick(2);
    ASSERT_EQ(client->GetChannel(n)->GetState(), CLinkChannel::kConnected);
    ASSERT_EQ(server->GetChannel(n)->GetState(), CLinkChannel::kConnected);
  }

  static std::string Drain(CLinkChannel* channel) {
    std::string out(static_cast<size_t>(channel->GetReceiveCount()), '\0');
    out.resize(static_cast<size_t>(channel->ReadReceived(out.data(), static_cast<int32_t>(out.size()))));
    return out;
  }

  int64_t now = 1'000'000;
  bool dropClientOutput = false;
  CMemoryPort clientPort;
  CMemoryPort serverPort;
  std::unique_ptr<CDataLink> client;
  std::unique_ptr<CDataLink> server;
};

}  // namespace dlinktest
