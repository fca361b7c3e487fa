// Login completion and the exchange probes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "history/managers/history_manager.h"
#include "link/client/client_shell.h"
#include "link/client/clock_settings.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/client/run_time.h"
#include "link/ports/sock_port.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

// The notice of a good login.
constexpr int kIdsConnectionSuccessful = 11224;

// The reference files asked for at every login, in this order.
constexpr const char* kReferenceFiles[] = {
    "broker_c.txt",      "broker_e.txt",   "lssymbols.shse.new", "lssymbols.szse.new",
    "newsgroupname.txt", "timetable.conf", "UpdatePagelist.txt", "lssymbols.menu",
    "MonitorDBItem.cfg", "AH.conf",        "Holidays.list"};

// The symbol list file each probe asks for once its record arrives.
constexpr const char* kProbeFiles[CQuoteClient::kProbeCount] = {"lssymbols.hkse", "lssymbols.twse", "lssymbols.klse",
                                                                "lssymbols.snse"};

// The cast to unsigned char is needed because toupper is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A fixed-width text field up to its first NUL (a record that ended early
// leaves NUL padding).
std::string FieldText(std::string_view field) {
  const size_t nul = field.find('\0');
  return std::string(nul == std::string_view::npos ? field : field.substr(0, nul));
}

std::string ComputerName() {
  char name[256] = {};
  // The buffer starts zeroed and its last byte is withheld from the call, so the name is
  // terminated even when it is cut. A failed call or an empty name gives the fixed text instead.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "12345678";
  return std::string(name).substr(0, 15);
}

std::string Num(long v) { return std::to_string(v); }

// The port shown as the server's. The login record's field is three digits
// wide, too narrow for most TCP ports (45839 arrives as 839): over a direct
// socket the port the terminal is connected to is shown instead. Through a
// proxy the socket's peer is the proxy, so the record's number stays.
std::string ServerPortText(uint16_t recordPort) {
  // The cast gives null both for no port and for a port of another kind; either way the record's
  // number is used.
  const auto* socket = dynamic_cast<const CKVRSockPort*>(GetLinkPort());
  if (socket == nullptr || !socket->IsConnected() || AppSettings().m_bUseProxy) return Num(recordPort);
  // sockaddr_storage has room for either address family; ss_family then tells which structure to
  // read the port from. The port is in network byte order, hence ntohs.
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  if (::getpeername(socket->GetSocket(), reinterpret_cast<sockaddr*>(&peer), &length) != 0) return Num(recordPort);
  if (peer.ss_family == AF_INET) return Num(ntohs(reinterpret_cast<const sockaddr_in*>(&peer)->sin_port));
  if (peer.ss_family == AF_INET6) return Num(ntohs(reinterpret_cast<const sockaddr_in6*>(&peer)->sin6_port));
  return Num(recordPort);
}

// The parts of a symbol record (classes 110 and 128) after the code field.
struct SymbolRecordTail {
  int32_t itemId = 0;
  std::string englishName, tradName, layout, marketText, alias, description;
  uint16_t marketId = 0;
  char type = 0, secondFlag = 0;
};

// The reader keeps its position between calls, so the caller must already have read the request id
// and the code fields, and the reads here must stay in the record's order.
SymbolRecordTail ReadTail(CPayloadReader& r) {
  SymbolRecordTail t;
  t.itemId = r.I32();
  const std::string_view names = r.Chars(40);
  t.englishName = FieldText(names.substr(0, 20));
  // The start is clamped because substr throws when it lies past the end. If only 12 characters
  // arrived, the second name starts at 12 and is empty.
  t.tradName = FieldText(names.substr(std::min<size_t>(20, names.size())));
  t.layout = std::string(r.Field(100));
  t.marketId = r.U16();
  const std::string_view trade = r.Chars(12);
  t.marketText = FieldText(trade.substr(0, 10));
  // The 12 characters hold a 10-character market text and two single-character flags; a flag that
  // did not arrive becomes NUL.
  t.type = trade.size() > 10 ? trade[10] : '\0';
  t.secondFlag = trade.size() > 11 ? trade[11] : '\0';
  t.alias = std::string(r.Field(50));
  t.description = std::string(r.Field(50)).substr(0, 50);
  return t;
}

}  // namespace

// The order matters: clock settings, data managers, the online broadcast, the login fields, the
// statistics, and last the requests to the server. The statistics come after the login fields
// because they overwrite one of them, and after the managers because they read their counts.
void CQuoteClient::OnLoginCompleted(const CQuoteMessage& m) {
  CAppSettings& settings = AppSettings();
  CLinkShell& shell = GetLinkShell();
  // The program folder is resolved by name everywhere (never through the
  // current directory), so the directory is left alone here.
  const int language = settings.m_nLanguage;
  const char languageLetter = language == 2 || language == 3 ? 'C' : 'E';
  const std::string systemText = shell.GetOSVersionText();
  settings.m_strStatusType = "y";
  // The managers made below convert times with the current time zone.
  ApplyClockSettings(settings);

  CDataServices* services = GetDataServices();
  if (services) {
    services->CreateDataManagers();
    services->SetReady(true);
  }
  // With data services present, the watchers hear of the online state only once the managers are
  // created and marked ready.
  if (CWatcherList* list = GetWatcherList()) list->Broadcast(kStateOnline);
  SendGSA();
  shell.ClearMarquee();
  shell.AddMarqueeNewsById(CLinkShell::kConnectionNoticeKind, kIdsConnectionSuccessful);

  // The login fields, kept as the status window's texts.
  CPayloadReader r(m);
  // The record is read front to back: 12 characters, the port, 44 characters, seven more 16-bit
  // numbers, then a text. Changing one width shifts everything after it.
  const std::string_view hostField = r.Chars(12);
  const uint16_t port = r.U16();
  const std::string_view infoField = r.Chars(44);
  const uint16_t loading = r.U16();
  uint16_t numbers[6];
  for (uint16_t& n : numbers) n = r.U16();
  const std::string delay(r.Text());

  settings.m_strLoginHost = FieldText(hostField.substr(0, 8));
  settings.m_strLoginHostExtra = FieldText(hostField.substr(std::min<size_t>(8, hostField.size())));
  settings.m_strLoginPort = ServerPortText(port);
  // The 44 characters split into 8, 16, 8 and 12, at offsets 0, 8, 24 and 32. Each later offset is
  // clamped to the length received, so a short record gives empty texts instead of an exception.
  settings.m_strCapabilities = FieldText(infoField.substr(0, 8));
  if (services) services->SetAccessFlags(settings.m_strCapabilities);
  settings.m_strLoginText16 = FieldText(infoField.substr(std::min<size_t>(8, infoField.size()), 16));
  settings.m_strHandler = FieldText(infoField.substr(std::min<size_t>(24, infoField.size()), 8));
  settings.m_strVersion = FieldText(infoField.substr(std::min<size_t>(32, infoField.size()), 12));
  settings.m_strLoading = Num(loading);
  settings.m_strLoginNumber1 = Num(numbers[0]);
  settings.m_strItemListTotal = Num(numbers[1]);
  settings.m_strLoginNumber2 = Num(numbers[2]);
  settings.m_strRpmc = Num(numbers[3]);
  settings.m_strRpmi = Num(numbers[4]);
  settings.m_strRpmo = Num(numbers[5]);
  settings.m_strMarketDelay = delay;
  if (CLinkRunTime* runTime = GetLinkRunTime()) runTime->SetMarketDelay(delay);
  // The port here is the record's own number, so it can differ from m_strLoginPort: 839 here where
  // the status shows 45839.
  settings.m_strDiagnostic = settings.m_strLoginHost + settings.m_strLoginHostExtra + Num(port) +
                             settings.m_strCapabilities + settings.m_strLoginText16 + settings.m_strHandler +
                             settings.m_strVersion + settings.m_strLoading + Num(numbers[0]) + Num(numbers[1]) +
                             Num(numbers[2]) + Num(numbers[3]) + Num(numbers[4]);

  shell.UpdateTitle();
  shell.RebuildMenu();

  // Statistics: the managers' own figures (the item table's count replaces
  // the login's item list total).
  if (CQuoteItemTable* items = GetQuoteItemTable()) {
    using T = CQuoteItemTable;
    settings.m_strItemListUsed = Num(items->GetUsedCount(T::kRecordArray));
    settings.m_strItemListTotal = Num(items->GetCapacity(T::kRecordArray));
    settings.m_strItemListWatchers = Num(items->GetAttachCount(T::kRecordArray));
    settings.m_strPseudoListUsed = Num(items->GetUsedCount(T::kDerivedArray));
    settings.m_strPseudoListTotal = Num(items->GetCapacity(T::kDerivedArray));
    settings.m_strPseudoListWatchers = Num(items->GetAttachCount(T::kDerivedArray));
  }
  // When a manager is absent its figures are left as they were, not cleared.
  if (CSymbolDirectory* directory = GetSymbolDirectory()) {
    settings.m_strSymbolStoreSize = Num(directory->GetRecordCount());
    settings.m_strSymbolOutstanding = Num(directory->GetPendingCount());
  }
  if (CHistoryManager* history = GetHistoryManager()) {
    settings.m_strHistoryStoreSize = Num(history->GetStoreSize());
    settings.m_strHistoryOutstanding = Num(history->GetOutstandingCount());
  }
  shell.RefreshConnectionStatus();

  SendHNI(ComputerName(), "60010000", "CV32", "2023/03/14 (V3.1)", languageLetter, systemText);
  // Only probes that are still negative are asked for, so one already answered is not repeated at
  // a later login. The replies come in through OnSymbolRecord or OnDQRs, which both pass the code
  // to ProbeDefaultSymbol.
  if (CSymbolDirectory* directory = GetSymbolDirectory()) {
    for (int i = 0; i < kProbeCount; ++i)
      if (m_probe[i] < 0) directory->RequestSymbol(kDefaultSymbols[i], nullptr);
  }
  for (const char* file : kReferenceFiles) SendRFV(0, file);
}

// Marks the probe whose symbol has arrived and asks for that exchange's symbol list. Both record
// handlers call it for every symbol record, so codes that match no open probe fall through without
// effect.
void CQuoteClient::ProbeDefaultSymbol(std::string_view code, bool longForm) {
  for (int i = 0; i < kProbeCount; ++i) {
    if (m_probe[i] != -1) continue;
    const std::string symbol = kDefaultSymbols[i];
    // The long form arrives trimmed and in upper case and is compared exactly; the short form is
    // the raw 10-character field, so the symbol is padded to match and case is ignored.
    const bool same = longForm ? code == symbol : EqualNoCase(code, PadSymbolCode(symbol));
    if (!same) continue;
    // Set before the file is requested; a second record for the same symbol then fails the -1 test
    // above and requests nothing.
    m_probe[i] = 1;
    // Only the fourth probe starts the host map, using what the second and third hold at that
    // moment. With both at 1 the section is "111"; with the third still at -1 the text is "1-11"
    // and nothing is fetched.
    if (i == 3) UpdateHostMap(m_probe[1], m_probe[2], 1);
    SendRFV(0, kProbeFiles[i]);
  }
}

void CQuoteClient::OnSymbolRecord(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t requestId = r.U16();
  const std::string_view codeField = r.Chars(20);
  const std::string code = FieldText(codeField.substr(0, 10));
  const std::string altCode = FieldText(codeField.substr(std::min<size_t>(10, codeField.size())));
  const SymbolRecordTail t = ReadTail(r);
  // The field is passed with its padding, not cut by FieldText, because the comparison is against
  // a padded code. It runs before the directory check, so probes are answered even with no
  // directory.
  ProbeDefaultSymbol(codeField.substr(0, 10), false);
  CSymbolDirectory* directory = GetSymbolDirectory();
  if (!directory) return;
  // The new record is handed over as a unique_ptr, along with the request id the reply carried.
  directory->OnSymbolReply(
      std::make_unique<CSymbolRecord>(code, altCode, t.description, t.englishName, t.tradName, t.layout, t.marketId,
                                      t.marketText, t.type, t.secondFlag, t.alias, t.itemId),
      requestId);
}

void CQuoteClient::OnDQRs(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t requestId = r.U16();
  const std::string_view codeField = r.Chars(40);
  const std::string_view rawCode = codeField.substr(0, 20);
  const std::string_view rawAlt = codeField.substr(std::min<size_t>(20, codeField.size()));
  const std::string code = Upper(std::string(TrimQuoteText(rawCode)));
  const std::string alt = Upper(std::string(TrimQuoteText(rawAlt)));
  // The trimmed length decides how much of the raw field is kept: a 5-character code takes the
  // first 10 characters, as in OnSymbolRecord, and a 12-character code takes all 20.
  const size_t codeWidth = code.size() > 10 ? 20 : 10;
  const size_t altWidth = alt.size() > 10 ? 20 : 10;
  const SymbolRecordTail t = ReadTail(r);
  ProbeDefaultSymbol(code, true);
  CSymbolDirectory* directory = GetSymbolDirectory();
  if (!directory) return;
  // The record gets the raw code fields, with their case and any space padding; the trimmed
  // upper-case copies serve only the width choice and the probe.
  directory->OnSymbolReply(
      std::make_unique<CSymbolRecord>(FieldText(rawCode.substr(0, codeWidth)), FieldText(rawAlt.substr(0, altWidth)),
                                      t.description, t.englishName, t.tradName, t.layout, t.marketId, t.marketText,
                                      t.type, t.secondFlag, t.alias, t.itemId),
      requestId);
}
