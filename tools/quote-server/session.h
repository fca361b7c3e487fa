// One client connection of the quote server: the protocol prompt, the login,
// and the packed records after it, answered through a table of handlers by
// record class.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "frame.h"
#include "market.h"
#include "notices.h"
#include "wire.h"

namespace qs {

struct SessionConfig {
  bool prompt = true;                     // "SELECT:" / "Subscriber:" before the frames
  const std::string* password = nullptr;  // expected login text; null accepts any
  unsigned listen_port = 0;               // shown in the login reply
  bool verbose = false;
  const std::vector<ScriptedMessage>* notices = nullptr;  // sent once, on the client's GSA
  // Record edits and cache clears (classes 29-31) are appended here, one
  // line each: the class number, a space, the record's bytes after it.
  const std::string* requests_log = nullptr;
  // Item subscriptions and releases are served this late (in their order),
  // as a busy line does: other requests overtake them.
  unsigned item_delay_ms = 0;
};

class Session {
 public:
  using Log = std::function<void(const std::string&)>;

  Session(int id, const SessionConfig& config, const LoginSeed& login, const Market& market, const FileStore& files,
          const ExchangeClock& clock, Log log);

  // Called once the connection is accepted.
  void Start();
  // Bytes received from the client.
  void OnBytes(const char* data, std::size_t size);
  // The market moved: send the changed values of subscribed slots.
  void OnMarketTick();
  // Regular housekeeping: file data, the periodic server time.
  void Pump();

  // Bytes waiting for the socket; the server erases what it has written.
  std::string& output() { return output_; }
  // The session has nothing more to say: close once the output is written.
  bool closing() const { return closing_; }
  bool logged_in() const { return phase_ == Phase::kLoggedIn; }
  int id() const { return id_; }
  // Quote updates ('U') sent so far.
  std::uint64_t updates_sent() const { return updates_sent_; }

  // Bytes above which an unread output makes the server drop the client.
  static constexpr std::size_t kMaxOutput = 8u << 20;
  // Slots of the client's item table (its ids run up to 99999).
  static constexpr std::uint32_t kSlotLimit = 100000;

 private:
  enum class Phase { kPrompt, kAwaitLogin, kLoggedIn };
  using Handler = void (Session::*)(const FieldReader&);

  struct Subscription {
    enum class Kind { kRecord, kFeed, kNumbered, kRacing, kTrades, kMetal, kLargeTrade, kBrokerQueue };
    Subscription(Kind k, const Instrument* i) : kind(k), instrument(i) {}
    Kind kind;
    const Instrument* instrument;
    char feed_char = 0;
    unsigned field_id = 0;
    std::uint32_t item_id = 0;  // kRacing: a record of the race meeting; kMetal: the price item; kLargeTrade: a
                                // segment; kBrokerQueue: a row
    std::uint64_t revision = 0;
    std::string last_value;
  };
  struct Transfer {
    std::uint16_t id;
    std::string data;
    std::size_t sent = 0;
    char counter = '0';
  };

  void Register(std::uint8_t record_class, Handler handler) { handlers_[record_class] = handler; }
  void OnPromptBytes(const char* data, std::size_t size);
  void OnFrameBytes(const char* data, std::size_t size);
  void OnBody(std::string_view body);
  void OnRecord(std::string_view record);
  void Dispatch(std::uint8_t record_class, const FieldReader& r);
  // Held item requests whose time has come.
  void ServeHeldItemRequests();
  void Flush();
  void Send(std::uint8_t record_class, std::string_view text) { batch_.Add(record_class, text); }
  void SendHKK(std::uint16_t id, char kind, std::string_view text);
  void SendQuote(char kind, std::uint32_t slot, std::string_view value);
  void SendServerTime();
  std::string CurrentValue(const Subscription& sub) const;
  // The revision that tells whether a subscription's value may have changed.
  std::uint64_t Revision(const Subscription& sub) const;
  void Subscribe(std::uint32_t slot, Subscription sub);
  void Note(const std::string& line) const { log_("[client " + std::to_string(id_) + "] " + line); }
  void Detail(const std::string& line) const {
    if (config_.verbose) Note(line);
  }

  // Handlers, one per record class.
  void OnOpeningText(const FieldReader& r);
  void OnRARi(const FieldReader& r);
  void OnNumberRun(const FieldReader& r);
  void OnRDRi(const FieldReader& r);
  void OnSymbolRequest(const FieldReader& r);
  void OnRFV(const FieldReader& r);
  void OnRDL(const FieldReader& r);
  void OnRCD(const FieldReader& r);
  void OnRQRH(const FieldReader& r);
  void OnHNI(const FieldReader& r);
  void OnHPG(const FieldReader& r);
  void OnGSA(const FieldReader& r);
  void OnClientHKK(const FieldReader& r);
  void OnNotServed(const FieldReader& r);
  void OnRecordEdit(const FieldReader& r);
  void OnRSS(const FieldReader& r);
  void OnRQRC(const FieldReader& r);
  void LogRequest(const FieldReader& r);
  // News (news_desk.cpp).
  void OnRQRR(const FieldReader& r);
  void OnRQRM(const FieldReader& r);
  void OnRQRE(const FieldReader& r);
  void OnRARN(const FieldReader& r);
  void PushNews();

  int id_;
  SessionConfig config_;
  const LoginSeed& login_;
  const Market& market_;
  const FileStore& files_;
  const ExchangeClock& clock_;
  Log log_;

  Phase phase_ = Phase::kPrompt;
  bool closing_ = false;
  std::string prompt_line_;
  FrameReader reader_;
  std::uint16_t send_sequence_ = 0;
  std::uint16_t expect_sequence_ = 0;
  bool seen_frame_ = false;
  RecordBatch batch_;
  std::string output_;
  std::array<Handler, 256> handlers_{};
  std::array<bool, 256> reported_{};

  struct HeldRecord {
    std::int64_t due_ms;
    std::string record;
  };
  static constexpr std::size_t kMaxHeldItemRequests = 65536;
  std::deque<HeldRecord> held_items_;

  std::map<std::uint32_t, Subscription> slots_;
  std::uint32_t refresh_cursor_ = 0;
  unsigned ticks_ = 0;
  std::uint64_t updates_sent_ = 0;

  std::deque<Transfer> transfers_;
  std::uint16_t next_transfer_ = 1;
  std::int64_t next_time_ms_ = -1;  // next periodic server time, -1 before GSA
  bool notices_sent_ = false;

  static constexpr unsigned kNewsEveryTicks = 50;  // a pushed headline per watched page
  std::vector<std::string> news_watch_;            // page keys the client watches
  unsigned news_pushed_ = 0;
};

}  // namespace qs
