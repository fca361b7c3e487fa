// Scaffolding of the server text, file update and host map tests: a shell
// that records what the client asks of the main frame, a client whose
// host-map calls are recorded, and the settings those exchanges write.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client_fixture.h"
#include "link/client/file_updates.h"
#include "link/client/server_texts.h"

namespace clienttest {

// Calls that show something append one formatted line to the shared calls list, so a test can
// check content and order in a single comparison. The two flag setters only store their value and
// leave no line.
class NoticeShell : public RecordingShell {
 public:
  void AddMarqueeNews(int kind, const std::string& text) override {
    calls.push_back("Marquee " + std::to_string(kind) + " [" + text + "]");
  }
  void NoteDelayedMarket(const std::string& market, const std::string& delay) override {
    calls.push_back("Delayed [" + market + "] [" + delay + "]");
  }
  // The line is recorded before the result is returned, so a test that sets hasDocument to false
  // still finds the system text in calls.
  bool AddSystemMessage(char kind, const std::string& text) override {
    calls.push_back(std::string("System ") + kind + " [" + text + "]");
    return hasDocument;
  }
  void ShowServerMessage(const std::string& text) override { calls.push_back("Message [" + text + "]"); }
  void SetDoubleLogin(bool on) override { doubleLogin = on; }
  void SetAccessRefused(bool on) override { accessRefused = on; }
  void ShowNewProgramPrompt(const std::string& localName, uint32_t size) override {
    calls.push_back("Prompt " + localName + " " + std::to_string(size));
  }
  bool hasDocument = true;
  bool doubleLogin = false;
  bool accessRefused = false;
};

// Records the host-map calls instead of fetching anything.
class HostMapRecordingClient : public CQuoteClient {
 public:
  using CQuoteClient::CQuoteClient;
  // The three values are joined in the order tw, kl, sg, so one still unknown and two failed read
  // "-1,0,0".
  void UpdateHostMap(int32_t tw, int32_t kl, int32_t sg) override {
    hostMapCalls.push_back(std::to_string(tw) + "," + std::to_string(kl) + "," + std::to_string(sg));
  }
  std::vector<std::string> hostMapCalls;
};

class LinkServerTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    SetLinkShell(&notices);
    const CAppSettings& s = AppSettings();
    // The braces fill saved by position, so this list must keep the order in which the struct
    // declares its members.
    saved = {s.m_strConnList,        s.m_strNetVariable,      s.m_strSupportPhone,
             s.m_strAltSupportPhone, s.m_strUpdateSigningKey, s.m_strHostMapHost};
  }
  // AppSettings outlives a test, so what SetUp copied is written back here. The language is not
  // among the copies; it is set to 1, whatever it was before.
  void TearDown() override {
    CAppSettings& s = AppSettings();
    s.m_strConnList = saved.connList;
    s.m_strNetVariable = saved.netVariable;
    s.m_strSupportPhone = saved.phone;
    s.m_strAltSupportPhone = saved.altPhone;
    s.m_strUpdateSigningKey = saved.signingKey;
    s.m_strHostMapHost = saved.hostMapHost;
    s.m_nLanguage = 1;
    ClientTest::TearDown();
  }
  // Services().client holds the object. recording and client are two plain pointers to it, the
  // first typed so that tests can read hostMapCalls.
  void MakeClient() override {
    recording = Place(Services().client, std::make_unique<HostMapRecordingClient>(framer));
    client = recording;
  }

  NoticeShell notices;
  HostMapRecordingClient* recording = nullptr;
  struct {
    std::array<std::string, CAppSettings::kListSlots> connList;
    std::string netVariable, phone, altPhone, signingKey, hostMapHost;
  } saved;
};

}  // namespace clienttest
