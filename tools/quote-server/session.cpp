/*
 * Turns the bytes of one client into records, answers them, and pushes market changes to the slots
 * the client subscribed. Input runs from OnBytes through the text prompt or the frame reader to
 * OnBody, which splits records, and OnRecord, which after login picks a handler by record class.
 * Handlers queue replies in a batch, and Flush packs the batches into numbered frames in output_,
 * which the owner writes to the socket. The owner also calls OnMarketTick after market steps and
 * Pump at short intervals for held requests, server time and file transfers. Once closing_ is set,
 * further input and pushes are ignored.
 */
#include "session.h"

#include "history.h"
#include "racing_meeting.h"
#include "text.h"

#include <algorithm>
#include <fstream>
#include <vector>

namespace qs {
namespace {

constexpr std::int64_t kServerTimeEveryMs = 30000;
constexpr unsigned kRefreshEveryTicks = 10;
constexpr std::size_t kTransferChunk = 999;           // largest DDT data block
constexpr std::size_t kTransferBytesPerPump = 24000;  // keeps each pump within one frame
// Transfers pause while this much output is waiting, so a slow reader gets its files later instead
// of piling them up in output_.
constexpr std::size_t kTransferOutputHigh = 256u << 10;

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Compares the whole shorter length without stopping at the first difference, so the time taken
// does not tell how many leading characters matched. Unequal lengths already make the result
// false.
bool ConstantTimeEqual(std::string_view a, std::string_view b) {
  unsigned diff = a.size() == b.size() ? 0 : 1;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
  return diff == 0;
}

// Numbered field ids run together without separators: three digits each
// (every numbered id is from 256 to 999).
std::vector<unsigned> SplitFieldIds(std::string_view text) {
  std::vector<unsigned> ids;
  text = TrimRight(text);
  for (char c : text)
    if (c < '0' || c > '9') return ids;
  if (text.size() % 3 != 0) return ids;
  for (std::size_t i = 0; i < text.size(); i += 3)
    ids.push_back(static_cast<unsigned>((text[i] - '0') * 100 + (text[i + 1] - '0') * 10 + (text[i + 2] - '0')));
  return ids;
}

// The client finds the fields by position, so widths and order are fixed. They add up to 86 bytes,
// and the delay text, whose length varies, has to come last. Only the last three digits of the
// port fit: 7123 is sent as 123.
std::string BuildLoginReply(const LoginSeed& l, unsigned listen_port) {
  std::string t;
  PutText(t, l.host, 8);
  PutText(t, l.tag, 4);
  PutNumber(t, listen_port % 1000, 3);
  PutText(t, l.caps, 8);
  PutText(t, l.extra, 16);
  PutText(t, l.handler, 8);
  PutText(t, l.version, 12);
  PutNumber(t, l.loading, 3);
  PutNumber(t, 0, 4);
  PutNumber(t, l.item_total, 4);
  PutNumber(t, 0, 4);
  PutNumber(t, l.rpmc, 4);
  PutNumber(t, l.rpmi, 4);
  PutNumber(t, l.rpmo, 4);
  t += l.delay;
  return t;
}

// Symbol record: codes and names in fixed fields, the field layout ended by a
// blank, then market, type, flag, aliases '*' description.
std::string BuildSymbolRecord(std::uint16_t id, const Instrument& inst, bool long_form) {
  const SymbolSeed& s = inst.seed();
  // The long form widens both codes from 10 to 20 characters, which moves the start of the field
  // layout from byte 74 to byte 94 of the text.
  const std::size_t code_width = long_form ? 20 : 10;
  std::string t;
  PutNumber(t, id, 4);
  PutText(t, s.code, code_width);
  PutText(t, s.alt, code_width);
  PutNumber(t, s.item_id, 10);
  PutText(t, s.name, 20);
  PutText(t, s.name_tc, 20);
  t += inst.FieldLayout();
  t.push_back(' ');
  PutNumber(t, s.market_id, 3);
  PutText(t, s.market, 10);
  t.push_back(s.type);
  t.push_back(s.flag);
  t += s.aliases;
  t.push_back('*');
  t += s.description;
  return t;
}

}  // namespace

Session::Session(int id, const SessionConfig& config, const LoginSeed& login, const Market& market,
                 const FileStore& files, const ExchangeClock& clock, Log log)
    : id_(id), config_(config), login_(login), market_(market), files_(files), clock_(clock), log_(std::move(log)) {
  // Later replies (history, ticks, news) slot in here by class.
  Register(kText, &Session::OnOpeningText);
  Register(kRARi, &Session::OnRARi);
  Register(kRARx, &Session::OnNumberRun);
  Register(kRARX, &Session::OnNumberRun);
  Register(kRDRi, &Session::OnRDRi);
  Register(kRQRF, &Session::OnSymbolRequest);
  Register(kRQRs, &Session::OnSymbolRequest);
  Register(kRFV, &Session::OnRFV);
  Register(kRDL, &Session::OnRDL);
  Register(kRCD, &Session::OnRCD);
  Register(kRQRH, &Session::OnRQRH);
  Register(kHNI, &Session::OnHNI);
  Register(kHPG, &Session::OnHPG);
  Register(kGSA, &Session::OnGSA);
  Register(kHKK, &Session::OnClientHKK);
  Register(kRQRR, &Session::OnRQRR);
  Register(kRQRM, &Session::OnRQRM);
  Register(kRQRE, &Session::OnRQRE);
  Register(kRARN, &Session::OnRARN);
  Register(kRHA7, &Session::OnRecordEdit);
  Register(kRHA8, &Session::OnRecordEdit);
  Register(kRHC, &Session::OnRecordEdit);
  Register(kIUPU, &Session::OnRecordEdit);
  Register(kRSS, &Session::OnRSS);
  Register(kRQRC, &Session::OnRQRC);
  // Classes up to 34 that have no handler by now are noted in the log and get no answer. A higher
  // class without a handler stays empty in the table, and Dispatch answers it with a refusal. This
  // loop must stay after the registrations above.
  for (unsigned c = 1; c <= 34; ++c)
    if (!handlers_[c]) Register(static_cast<std::uint8_t>(c), &Session::OnNotServed);
}

// The prompt is plain text and goes straight into output_, past the batch, because no frames are
// spoken yet.
void Session::Start() {
  Note("connected");
  if (config_.prompt) {
    output_ += "\r\nSELECT: ";
    phase_ = Phase::kPrompt;
  } else {
    phase_ = Phase::kAwaitLogin;
  }
}

void Session::OnBytes(const char* data, std::size_t size) {
  if (closing_ || size == 0) return;
  if (phase_ == Phase::kPrompt) {
    OnPromptBytes(data, size);
  } else {
    OnFrameBytes(data, size);
  }
}

// Before the frames: the client answers "SELECT:" with "LSTP" and a line end.
// A client that starts with a frame right away skips the prompt.
void Session::OnPromptBytes(const char* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const char c = data[i];
    // The frame start byte counts only at the beginning of a line; within a line it is taken as
    // part of the answer.
    if (prompt_line_.empty() && static_cast<unsigned char>(c) == kFrameStart) {
      phase_ = Phase::kAwaitLogin;
      OnFrameBytes(data + i, size - i);
      return;
    }
    if (c == '\r' || c == '\n') {
      // Empty lines are skipped, so the "\n" of a "\r\n" that ended a wrong choice does not bring
      // a second prompt.
      if (prompt_line_.empty()) continue;
      const bool chosen = EqualNoCase(prompt_line_, "LSTP");
      prompt_line_.clear();
      if (!chosen) {
        Note("unknown protocol choice; asking again");
        output_ += "\r\nSELECT: ";
        continue;
      }
      output_ += "\r\nSubscriber: ";
      phase_ = Phase::kAwaitLogin;
      // The same read may already hold the first frame after the line end, so what is left goes on
      // to the frame reader.
      std::size_t rest = i + 1;
      while (rest < size && (data[rest] == '\r' || data[rest] == '\n')) ++rest;
      if (rest < size) OnFrameBytes(data + rest, size - rest);
      return;
    }
    prompt_line_.push_back(c);
    // prompt_line_ carries over between calls, so the limit covers a line that arrives in pieces.
    // The 257th byte closes the session.
    if (prompt_line_.size() > 256) {
      Note("no protocol choice within 256 bytes; closing");
      closing_ = true;
      return;
    }
  }
}

void Session::OnFrameBytes(const char* data, std::size_t size) {
  reader_.Feed(data, size);
  std::string body;
  std::uint16_t sequence = 0;
  while (!closing_) {
    const FrameReader::Result result = reader_.Next(body, sequence);
    if (result == FrameReader::Result::kNeedMore) break;
    if (result == FrameReader::Result::kBadChecksum) {
      Note("frame dropped: checksum error");
      continue;
    }
    if (result == FrameReader::Result::kBadBody) {
      Note("frame dropped: body does not inflate");
      continue;
    }
    // A gap is only noted and the frame is still handled. The first frame may carry any number,
    // and after 65535 the cast makes 0 the next one expected.
    if (seen_frame_ && sequence != expect_sequence_)
      Note("sequence gap: expected " + std::to_string(expect_sequence_) + ", got " + std::to_string(sequence));
    seen_frame_ = true;
    expect_sequence_ = static_cast<std::uint16_t>(sequence + 1);
    OnBody(body);
  }
  // One flush after all frames of this read lets their replies share frames.
  Flush();
}

void Session::OnBody(std::string_view body) {
  std::size_t pos = 0;
  while (pos < body.size() && !closing_) {
    // A zero byte ends a record, though the last one may lack it. Empty records are skipped:
    // "A\0\0B" gives A and B. Since closing_ is tested before each record, nothing after a refused
    // login is handled.
    std::size_t end = body.find('\0', pos);
    if (end == std::string_view::npos) end = body.size();
    if (end > pos) OnRecord(body.substr(pos, end - pos));
    pos = end + 1;
  }
}

void Session::OnRecord(std::string_view record) {
  FieldReader r(record);
  const std::uint8_t cls = r.record_class();
  if (phase_ != Phase::kLoggedIn) {
    if (cls == kText) {
      OnOpeningText(r);
    } else {
      Note("record of class " + std::to_string(cls) + " before login dropped");
    }
    return;
  }
  Detail("record class " + std::to_string(cls) + ", " + std::to_string(record.size()) + " bytes");
  // Releases (kRDRi) are held along with the subscriptions. If they went ahead, a release could
  // run before the request it cancels, and the slot would stay subscribed.
  if (config_.item_delay_ms > 0 && (cls == kRARi || cls == kRARx || cls == kRARX || cls == kRDRi)) {
    if (held_items_.size() >= kMaxHeldItemRequests) {
      Note("too many item requests held; closing");
      closing_ = true;
      return;
    }
    held_items_.push_back(HeldRecord{SteadyMs() + config_.item_delay_ms, std::string(record)});
    return;
  }
  Dispatch(cls, r);
}

void Session::ServeHeldItemRequests() {
  const std::int64_t now = SteadyMs();
  // The delay is the same for each record, so the queue is in due order and looking at the front
  // is enough.
  while (!held_items_.empty() && held_items_.front().due_ms <= now && !closing_) {
    // The reader works on the text it is given, so the record is moved to a local that outlives
    // the handler before its queue entry is removed.
    const std::string record = std::move(held_items_.front().record);
    held_items_.pop_front();
    FieldReader r(record);
    Dispatch(r.record_class(), r);
  }
}

void Session::Dispatch(std::uint8_t cls, const FieldReader& r) {
  if (Handler h = handlers_[cls]) {
    (this->*h)(r);
  } else {
    Note("unknown record class " + std::to_string(cls));
    // The layout of an unknown class is not known either, so no request id can be read and 0 is
    // sent.
    SendHKK(0, 'C', "Unknown message class (" + std::to_string(cls) + ")");
  }
}

void Session::Flush() {
  for (std::string& batch : batch_.TakeAll()) {
    std::optional<std::string> frame = EncodeFrame(batch, send_sequence_);
    if (!frame) {
      Note("reply batch does not fit a frame; dropped");
      continue;
    }
    output_ += *frame;
    // The number advances only for a frame that was encoded, so a dropped batch leaves no gap in
    // the sequence the client sees.
    send_sequence_ = static_cast<std::uint16_t>(send_sequence_ + 1);
  }
  if (output_.size() > kMaxOutput && !closing_) {
    Note("client is not reading; closing");
    // The owner closes a closing session once its output is empty, so clearing it here ends the
    // connection without waiting for a client that does not read.
    output_.clear();
    closing_ = true;
  }
}

void Session::SendHKK(std::uint16_t id, char kind, std::string_view text) {
  std::string t;
  PutNumber(t, id, 4);
  t.push_back(kind);
  t += text;
  Send(kHKK, t);
}

// 'L' carries the first value of a subscription, 'U' a change and 'R' a repeat. The slot follows
// in six digits, so a change in slot 42 begins "U000042". Only changes are counted in
// updates_sent_.
void Session::SendQuote(char kind, std::uint32_t slot, std::string_view value) {
  if (kind == 'U') ++updates_sent_;
  std::string t(1, kind);
  PutNumber(t, slot, 6, '0');
  t += value;
  Send(kDUPi, t);
}

// The message carries UTC; the terminal moves it to the user's clock by its
// time-zone setting (-480 minutes for Hong Kong).
void Session::SendServerTime() { Send(kDUPT, ExchangeClock::FormatServerTime(clock_.UtcNow())); }

// A value that its source cannot supply becomes an empty text, so a slot whose value disappears is
// updated to blank.
std::string Session::CurrentValue(const Subscription& sub) const {
  switch (sub.kind) {
    case Subscription::Kind::kRecord: return sub.instrument->WholeRecord();
    case Subscription::Kind::kFeed: return sub.instrument->FeedValue(sub.feed_char).value_or(std::string());
    case Subscription::Kind::kNumbered: return sub.instrument->NumberedValue(sub.field_id).value_or(std::string());
    case Subscription::Kind::kRacing: return RacingRecord(sub.item_id).value_or(std::string());
    case Subscription::Kind::kTrades: return sub.instrument->TradeLine(clock_.Now());
    case Subscription::Kind::kMetal: return sub.instrument->MetalPrice(sub.item_id).value_or(std::string());
    case Subscription::Kind::kLargeTrade: return market_.large_trades().Segment(sub.item_id);
    case Subscription::Kind::kBrokerQueue: return sub.instrument->BrokerRow(sub.item_id).value_or(std::string());
  }
  return {};
}

// Tells cheaply whether a value may have changed. Large trade segments follow the counter of the
// large trades as a whole, the other kinds that of their instrument.
std::uint64_t Session::Revision(const Subscription& sub) const {
  return sub.kind == Subscription::Kind::kLargeTrade ? market_.large_trades().revision() : sub.instrument->revision();
}

// The revision and value stored here are what later ticks compare against, so the value sent as
// 'L' has to be the one kept. A slot already in use is taken over by the new subscription.
void Session::Subscribe(std::uint32_t slot, Subscription sub) {
  sub.revision = Revision(sub);
  sub.last_value = CurrentValue(sub);
  SendQuote('L', slot, sub.last_value);
  slots_.insert_or_assign(slot, std::move(sub));
}

void Session::OnMarketTick() {
  if (phase_ != Phase::kLoggedIn || closing_) return;
  ++ticks_;
  for (auto& [slot, sub] : slots_) {
    if (Revision(sub) == sub.revision) continue;
    sub.revision = Revision(sub);
    std::string value = CurrentValue(sub);
    // The revision covers the whole instrument, while a slot may show one field of it. Comparing
    // the value keeps a change elsewhere in the instrument from sending this field again.
    if (value == sub.last_value) continue;
    sub.last_value = std::move(value);
    SendQuote('U', slot, sub.last_value);
  }
  // Now and then a value is sent again as a refresh, one slot at a time.
  if (ticks_ % kRefreshEveryTicks == 0 && !slots_.empty()) {
    // refresh_cursor_ goes round the slots in order: with slots 3, 7 and 9, a cursor at 7 leads to
    // 9 and then back to 3. Searching by number still works when the slot at the cursor was
    // released. A trades slot uses up its turn without sending.
    auto it = slots_.upper_bound(refresh_cursor_);
    if (it == slots_.end()) it = slots_.begin();
    // A transaction line is a trade, not a state: sent once, never again.
    if (it->second.kind != Subscription::Kind::kTrades) SendQuote('R', it->first, it->second.last_value);
    refresh_cursor_ = it->first;
  }
  PushNews();
  Flush();
}

void Session::Pump() {
  if (phase_ != Phase::kLoggedIn || closing_) return;
  ServeHeldItemRequests();
  const std::int64_t now = SteadyMs();
  // A negative next_time_ms_ means that no periodic time is due; OnGSA sets the first one.
  if (next_time_ms_ >= 0 && now >= next_time_ms_) {
    SendServerTime();
    next_time_ms_ = now + kServerTimeEveryMs;
  }
  std::size_t budget = kTransferBytesPerPump;
  // Transfers go one after another: the front one has to finish before the next sends its first
  // block. The budget is shared by all transfers handled in this call.
  while (!transfers_.empty() && budget > 0 && output_.size() < kTransferOutputHigh) {
    Transfer& t = transfers_.front();
    while (t.sent < t.data.size() && budget > 0) {
      // A full budget of 24000 bytes makes 24 blocks of 999 and a last one of 24.
      const std::size_t n = std::min({kTransferChunk, t.data.size() - t.sent, budget});
      // The block counter is a single digit that moves on before each block and goes from '9' back
      // to '0'.
      t.counter = t.counter == '9' ? '0' : static_cast<char>(t.counter + 1);
      std::string rec;
      PutNumber(rec, t.id, 2, '0');
      rec.push_back(t.counter);
      PutNumber(rec, n, 3, '0');
      rec.append(t.data, t.sent, n);
      Send(kDDT, rec);
      t.sent += n;
      budget -= n;
    }
    // The budget ran out within the file, so it stays at the front and continues at t.sent on the
    // next call.
    if (t.sent < t.data.size()) break;
    // The end record is sent even when no data was left to send, as for an empty file or a resume
    // at the file's end.
    std::string end;
    PutNumber(end, t.id, 2, '0');
    Send(kEOD, end);
    Detail("transfer " + std::to_string(t.id) + " complete");
    transfers_.pop_front();
  }
  Flush();
}

// ---- handlers ----

void Session::OnOpeningText(const FieldReader& r) {
  if (phase_ == Phase::kLoggedIn) {
    Detail("opening text after login ignored");
    return;
  }
  // The opening text is the subscriber's password: compared, never logged.
  if (config_.password && !ConstantTimeEqual(r.Rest(1), *config_.password)) {
    Note("login refused");
    // Written as raw text past the batch. closing_ is set with it, and the owner sends this text
    // before it closes the connection.
    output_ += "Login failed: invalid password\r\n";
    closing_ = true;
    return;
  }
  Note("login accepted");
  // The welcome travels alone in its frame: the client reads it raw.
  batch_.Cut();
  Send(kHHI, BuildLoginReply(login_, config_.listen_port));
  batch_.Cut();
  phase_ = Phase::kLoggedIn;
  Flush();
}

// Two request forms share this class. A key starting with '#' asks for a run of whole records by
// item id: slot 100 with "#000000500" and count 3 puts items 500 to 502 into slots 100 to 102. Any
// other key is an instrument code, followed by one feed character for each slot.
void Session::OnRARi(const FieldReader& r) {
  const std::uint32_t start = r.Number(5, 6);
  const std::string_view key = r.Text(11, 10);
  const std::string_view rest = r.Rest(21);
  if (!key.empty() && key[0] == '#') {
    // A run of whole records: "#" and nine digits of the first item id, then the count.
    const std::uint32_t first = r.Number(12, 9);
    const std::uint32_t count = LeadingNumber(rest);
    for (std::uint32_t k = 0; k < count && start + k < kSlotLimit; ++k) {
      // An instrument with this very item id wins, and the lookups below run only when there is
      // none. They go in a fixed order and the first match takes the slot, so moving one could
      // change what an id shared by two kinds shows.
      const Instrument* inst = market_.FindItem(first + k);
      // Records of the race meeting sit in blocks behind its head instruments.
      if (const Instrument* head = inst ? nullptr : market_.FindItem(RacingBlockHead(first + k));
          head && RacingRecord(first + k)) {
        // The head instrument supplies the revision, while item_id picks the record that
        // CurrentValue builds.
        Subscription sub{Subscription::Kind::kRacing, head};
        sub.item_id = first + k;
        Subscribe(start + k, std::move(sub));
        continue;
      }
      if (const Instrument* traded = inst ? nullptr : market_.FindTradesItem(first + k)) {
        Subscribe(start + k, Subscription{Subscription::Kind::kTrades, traded});
        continue;
      }
      if (const Instrument* metal = inst ? nullptr : market_.FindMetalItem(first + k)) {
        Subscription sub{Subscription::Kind::kMetal, metal};
        sub.item_id = first + k;
        Subscribe(start + k, std::move(sub));
        continue;
      }
      if (const Instrument* queued = inst ? nullptr : market_.FindBrokerItem(first + k)) {
        Subscription sub{Subscription::Kind::kBrokerQueue, queued};
        sub.item_id = first + k;
        Subscribe(start + k, std::move(sub));
        continue;
      }
      if (!inst && market_.large_trades().IsSegmentItem(first + k)) {
        Subscription sub{Subscription::Kind::kLargeTrade, market_.large_trades().page()};
        sub.item_id = first + k;
        Subscribe(start + k, std::move(sub));
        continue;
      }
      if (!inst) {
        Note("item id " + std::to_string(first + k) + " unknown");
        // The slot of an unknown id is passed over, so the ids after it still land in the slots
        // the client counted for them.
        continue;
      }
      Subscribe(start + k, Subscription{Subscription::Kind::kRecord, inst});
    }
    return;
  }
  const Instrument* inst = market_.FindCode(key);
  if (!inst) {
    Note("item request for unknown symbol '" + Printable(TrimRight(key)) + "'");
    return;
  }
  const std::string_view chars = TrimRight(rest);
  // Each character belongs to the slot at its own position, even when an earlier one is not
  // carried. From slot 20, "ABC" without a B fills slots 20 and 22.
  for (std::size_t k = 0; k < chars.size() && start + k < kSlotLimit; ++k) {
    if (!inst->FeedValue(chars[k])) {
      Note(inst->code() + " carries no feed character '" + Printable(chars.substr(k, 1)) + "'");
      continue;
    }
    Subscription sub{Subscription::Kind::kFeed, inst};
    sub.feed_char = chars[k];
    Subscribe(start + static_cast<std::uint32_t>(k), std::move(sub));
  }
}

void Session::OnNumberRun(const FieldReader& r) {
  // The wide form moves the field ids from position 21 to 31, so the same width has to be used for
  // reading the code and for finding the ids.
  const std::size_t width = r.record_class() == kRARX ? 20 : 10;
  const std::uint32_t start = r.Number(5, 6);
  const std::string_view code = r.Text(11, width);
  const Instrument* inst = market_.FindCode(code);
  if (!inst) {
    Note("numbered field request for unknown symbol '" + Printable(TrimRight(code)) + "'");
    return;
  }
  const std::vector<unsigned> ids = SplitFieldIds(r.Rest(11 + width));
  if (ids.empty()) Note("numbered field request without readable ids");
  // As with feed characters, a field the instrument lacks leaves its slot out and does not shift
  // the later ones.
  for (std::size_t k = 0; k < ids.size() && start + k < kSlotLimit; ++k) {
    if (!inst->NumberedValue(ids[k])) {
      Note(inst->code() + " has no field " + std::to_string(ids[k]));
      continue;
    }
    Subscription sub{Subscription::Kind::kNumbered, inst};
    sub.field_id = ids[k];
    Subscribe(start + static_cast<std::uint32_t>(k), std::move(sub));
  }
}

void Session::OnRDRi(const FieldReader& r) {
  const std::uint32_t first = r.Number(5, 6);
  const std::uint64_t count = LeadingNumber(r.Rest(11));
  // Added in 64 bits, so a huge count cannot wrap round to a low slot, and then cut to the slot
  // limit. First 100 with count 3 releases 100, 101 and 102; slots that were not subscribed are
  // passed over.
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{first} + count, kSlotLimit);
  slots_.erase(slots_.lower_bound(first), slots_.lower_bound(static_cast<std::uint32_t>(end)));
  Detail("released " + std::to_string(count) + " slots from " + std::to_string(first));
}

void Session::OnSymbolRequest(const FieldReader& r) {
  const bool long_form = r.record_class() == kRQRs;
  const std::uint16_t id = r.RequestId();
  const std::string_view code = r.Text(5, long_form ? 20 : 10);
  // The lookup comes before the list of denied codes, so a code that the market finds is answered
  // even if it is also on that list.
  if (const Instrument* inst = market_.FindCode(code)) {
    Send(long_form ? kDQRs : kDQRF, BuildSymbolRecord(id, *inst, long_form));
    return;
  }
  // Refusal, the code between brackets: a code of a denied market comes
  // back blank-padded as the client pads it (kind 'S', which the client
  // matches against its padded probe symbols); an unknown code comes back
  // trimmed (kind 'N', which the client matches against its trimmed request).
  const std::string_view trimmed = TrimRight(code);
  const bool denied = std::any_of(login_.denied.begin(), login_.denied.end(),
                                  [&](const std::string& d) { return EqualNoCase(d, trimmed); });
  // A denied "ABC" is shown blank-padded to 10 characters and an unknown one as plain "ABC".
  // Padding to 20 applies only to codes longer than 10, which the long form alone can carry.
  std::string shown;
  if (denied)
    PutText(shown, trimmed, trimmed.size() > 10 ? 20 : 10);
  else
    shown = trimmed;
  Detail("symbol '" + Printable(trimmed) + (denied ? "' refused: no rights" : "' refused: unknown"));
  SendHKK(id, denied ? 'S' : 'N', "Symbol not found (" + shown + ")");
}

void Session::OnRFV(const FieldReader& r) {
  const std::uint16_t id = r.RequestId();
  const std::string_view name = r.Rest(5);
  Note("file check '" + Printable(name) + "'");
  FileStore::Info info;
  // A file this server does not hold is offered with time stamp 0: a client
  // that has it keeps its copy.
  if (!files_.Stat(name, info)) info = FileStore::Info{};
  std::string t;
  PutNumber(t, id, 4);
  PutNumber(t, info.mtime, 10);
  PutNumber(t, info.size, 10);
  t += name;
  // Only the time stamp and size go back here. The content is asked for separately and sent by
  // OnRDL.
  Send(kDFV, t);
}

void Session::OnRDL(const FieldReader& r) {
  const std::uint16_t id = r.RequestId();
  const std::uint32_t offset = r.Number(5, 10);
  const std::string_view name = r.Rest(15);
  std::string data;
  FileStore::Info info;
  if (!files_.Read(name, data, info)) {
    Note("file '" + Printable(name) + "' not available");
    SendHKK(id, 'F', "File not available: " + Printable(name));
    return;
  }
  std::uint16_t tid = 0;
  // Numbers go round from 1 to 99, with 99 followed by 1, so 99 tries reach each of them once. tid
  // stays 0 when all are taken.
  for (int tries = 0; tries < 99 && tid == 0; ++tries) {
    const std::uint16_t candidate = next_transfer_;
    next_transfer_ = static_cast<std::uint16_t>(next_transfer_ % 99 + 1);
    bool used = false;
    // The data blocks name their transfer by this number alone, so a number still in the queue
    // must not be given out again.
    for (const Transfer& t : transfers_) used |= t.id == candidate;
    if (!used) tid = candidate;
  }
  if (tid == 0) {
    SendHKK(id, 'F', "Too many transfers: " + Printable(name));
    return;
  }
  std::string t;
  PutNumber(t, id, 4);
  PutNumber(t, tid, 2, '0');
  PutNumber(t, info.size, 10);
  PutNumber(t, info.mtime, 10);
  t += name;
  // This opening record is queued before the transfer joins the list, so it reaches the client
  // ahead of the data blocks, which only Pump sends.
  Send(kBOD, t);
  // The number of the request is where to resume: bytes the client already holds.
  Transfer transfer{tid, data.substr(std::min<std::size_t>(offset, data.size()))};
  // A resume offset beyond the end was cut to the file's size above, since substr throws past it.
  // Such a transfer is empty and gets just its end record.
  transfers_.push_back(std::move(transfer));
  Note("sending '" + Printable(name) + "' as transfer " + std::to_string(tid));
}

void Session::OnRCD(const FieldReader& r) {
  const std::uint32_t tid = r.Number(1, 2);
  // Cancelling removes the unsent rest and sends no end record. Blocks already in the output still
  // go out, and a number that is not in the queue is ignored.
  for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
    if (it->id == tid) {
      transfers_.erase(it);
      Note("transfer " + std::to_string(tid) + " cancelled by the client");
      return;
    }
  }
}

// History and tick requests: the whole answer goes out at once, in as many
// frames as it needs.
void Session::OnRQRH(const FieldReader& r) {
  const std::uint16_t id = r.RequestId();
  const HistoryAnswer answer = AnswerHistoryRequest(r.Rest(5), market_, clock_.Now());
  if (answer.refused) {
    Note(answer.note);
  } else {
    Detail(answer.note);
  }
  // Refused or not, each text goes out as a record of its own under the same request id, by which
  // the client can match them to its request.
  for (const std::string& text : answer.texts) {
    std::string record;
    PutNumber(record, id, 4);
    record += text;
    Send(kDQRH, record);
  }
}

void Session::OnHNI(const FieldReader& r) {
  // Computer name at 1 and system text at 45 stay out of the log.
  Note("client identified: program '" + Printable(TrimRight(r.Text(24, 8))) + "', build '" +
       Printable(TrimRight(r.Text(32, 12))) + "', language '" + Printable(r.Text(44, 1)) + "'");
}

void Session::OnHPG(const FieldReader&) {
  std::string t;
  PutNumber(t, 0, 4);
  Send(kHOK, t);
}

void Session::OnGSA(const FieldReader&) {
  SendServerTime();
  // The periodic time starts with this request, and asking again moves the next one to 30 seconds
  // from now.
  next_time_ms_ = SteadyMs() + kServerTimeEveryMs;
  if (config_.notices && !notices_sent_)
    for (const ScriptedMessage& n : *config_.notices) Send(n.record_class, n.payload);
  // The scripted notices go out once for each connection, with the first of these requests,
  // however often the client repeats it.
  notices_sent_ = true;
}

void Session::OnClientHKK(const FieldReader& r) {
  // Same layout as SendHKK writes: the id in positions 1 to 4, the kind at 5 and the text from 6
  // on. The report is logged and gets no reply.
  Note("client reports '" + Printable(r.Text(5, 1)) + "': " + Printable(r.Rest(6)));
}

void Session::OnNotServed(const FieldReader& r) {
  const std::uint8_t cls = r.record_class();
  // Noted once for each class and session, so a client that keeps asking does not fill the log.
  if (!reported_[cls]) {
    Note("requests of class " + std::to_string(cls) + " are not served by this server");
    reported_[cls] = true;
  }
}

// The history edits and the quote value edits (IUPU) get no answer: a real
// server applies them silently. They are kept, byte for byte, for the tests
// that check what was sent.
void Session::OnRecordEdit(const FieldReader& r) {
  const std::uint8_t cls = r.record_class();
  Note("record edit of class " + std::to_string(cls) + ", " + std::to_string(r.size()) + " bytes");
  LogRequest(r);
}

void Session::LogRequest(const FieldReader& r) {
  const std::uint8_t cls = r.record_class();
  if (!config_.requests_log) return;
  // Opened for appending and closed again on each call, so a line is in the file when this returns
  // and several sessions can share one log. A line is the class number, a blank and the bytes
  // after the class.
  std::ofstream out(*config_.requests_log, std::ios::binary | std::ios::app);
  const std::string_view rest = r.Rest(1);
  out << static_cast<unsigned>(cls) << ' ';
  out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
  out << '\n';
  if (!out) Note("requests log not written");
}

// The stock filter query: "<market text>*<condition text>" after the request
// id. The fixed rule answers every query that names a market and a condition
// with the codes of the instruments whose code is all digits, in seed order;
// anything else gets an empty answer flagged 'N'.
void Session::OnRSS(const FieldReader& r) {
  LogRequest(r);
  const std::string_view text = r.Rest(5);
  const std::size_t star = text.find('*');
  // Both sides of the star must hold something: "X*Y" is a query, while "*Y", "X*" and a text
  // without a star are not.
  const bool asked = star != std::string_view::npos && star > 0 && star + 1 < text.size();
  std::string answer;
  if (asked) {
    for (const Instrument& instrument : market_.instruments()) {
      const std::string& code = instrument.code();
      if (code.empty() || code.find_first_not_of("0123456789") != std::string::npos) continue;
      if (!answer.empty()) answer.push_back(',');
      answer += code;
    }
  }
  Note("stock filter query of " + std::to_string(text.size()) + " bytes answered with " +
       std::to_string(answer.size()) + " bytes");
  std::string t;
  PutNumber(t, r.RequestId(), 4);
  // A proper query without a match is still flagged 'Y' with an empty list, which sets it apart
  // from a malformed one.
  t.push_back(asked ? 'Y' : 'N');
  t += answer;
  Send(kDSS, t);
}

// The company background text: asked with a kind letter ('E' English, any
// other Chinese) and a 10-character code, where a stock is "H" and its
// number ("H5" for 00005). The answer goes out in class-112 pieces of at most
// kCompanyTextPiece bytes, each carrying the code as asked, the last flagged
// `Y`; a code the seed does not hold gets one empty last piece.
void Session::OnRQRC(const FieldReader& r) {
  constexpr std::size_t kCompanyTextPiece = 48;
  // A missing kind letter counts as 'C', which selects the Chinese text like any other letter but
  // 'E'.
  const char kind = r.Text(5, 1).empty() ? 'C' : r.Text(5, 1)[0];
  const std::string_view asked = r.Text(6, 10);
  // The code is tried as it stands first, so an instrument whose own code looks like "H5" is found
  // before the number form is considered.
  const Instrument* instrument = market_.FindCode(asked);
  // For a code of blanks only, find_last_not_of gives npos, and adding 1 makes it 0, so trimmed is
  // empty.
  std::string_view trimmed = asked.substr(0, asked.find_last_not_of(' ') + 1);
  if (!instrument && trimmed.size() > 1 && (trimmed[0] == 'H' || trimmed[0] == 'h') &&
      trimmed.find_first_not_of("0123456789", 1) == std::string_view::npos) {
    // Compared as numbers so that leading zeros do not matter: "H5" and "00005" both give 5. The
    // first match in the market's order is taken.
    const std::uint32_t number = LeadingNumber(trimmed.substr(1));
    for (const Instrument& i : market_.instruments()) {
      const std::string& code = i.code();
      if (!code.empty() && code.find_first_not_of("0123456789") == std::string::npos && LeadingNumber(code) == number) {
        instrument = &i;
        break;
      }
    }
  }
  std::string text;
  if (instrument) {
    const SymbolSeed& s = instrument->seed();
    text = (kind == 'E' ? s.name : s.name_tc) + " (" + s.code + ")\r\n";
    text += (kind == 'E' ? "Market: " : "\xA5\xAB\xB3\xF5: ") + s.market + "\r\n";
    text += s.description + "\r\n";
    text += (kind == 'E' ? "Board lot: " : "\xA8\x43\xA4\xE2: ") + std::to_string(s.lot) + "\r\n";
  }
  Note("company background of " + std::string(trimmed) + ": " + std::to_string(text.size()) + " bytes");
  std::size_t at = 0;
  // The body runs at least once, so an unknown code with its empty text still gets one piece
  // flagged 'Y'. A text of 100 bytes goes out as 48, 48 and 4, flagged N, N and Y; one of exactly
  // 96 ends with its second piece, with no empty one after it.
  do {
    const std::string_view piece = std::string_view(text).substr(at, kCompanyTextPiece);
    at += piece.size();
    std::string t;
    PutNumber(t, r.RequestId(), 4);
    t.push_back(at >= text.size() ? 'Y' : 'N');
    PutText(t, asked, 10);
    t += piece;
    Send(kDQRC, t);
  } while (at < text.size());
}

}  // namespace qs
