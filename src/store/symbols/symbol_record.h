// Instruments known to a connection: the symbol record and the directory that
// asks the server for records and keeps the ones received.
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CWatcher;

// Codes are compared blank-padded: shorter than 10 -> 10, 11..19 -> 20,
// 20 or more -> the first 20 characters.
std::string PadSymbolCode(const std::string& code);

class CSymbolRecord;

// Shared ownership of a record kept by the directory: a holder (a field set)
// keeps a record valid even after the directory replaced or dropped it, or
// was deleted. A record the directory never took (one on the stack, say) is
// not counted and never deleted through a reference.
class CSymbolRecordRef {
 public:
  CSymbolRecordRef() = default;
  explicit CSymbolRecordRef(CSymbolRecord* record);
  CSymbolRecordRef(const CSymbolRecordRef& o) : CSymbolRecordRef(o.m_p) {}
  CSymbolRecordRef(CSymbolRecordRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
  CSymbolRecordRef& operator=(CSymbolRecordRef o) noexcept {
    std::swap(m_p, o.m_p);
    return *this;
  }
  ~CSymbolRecordRef() { Reset(); }
  void Reset();
  CSymbolRecord* get() const { return m_p; }
  CSymbolRecord* operator->() const { return m_p; }
  explicit operator bool() const { return m_p != nullptr; }

 private:
  CSymbolRecord* m_p = nullptr;
};

// One instrument.
class CSymbolRecord {
 public:
  // A record with only a code (local records and error answers); time-stamped now.
  CSymbolRecord(const std::string& code, int complete, int errorReason);
  // A record from a symbol reply: complete, names trimmed on the right, the
  // simplified name converted from the traditional one, aliases split.
  CSymbolRecord(const std::string& code, const std::string& altCode, const std::string& furtherCode,
                const std::string& englishName, const std::string& tradName, const std::string& fieldLayout,
                uint16_t marketId, const std::string& marketText, char typeLetter, char secondFlag,
                const std::string& aliasText, int32_t itemId);
  virtual ~CSymbolRecord() = default;
  CSymbolRecord(const CSymbolRecord&) = delete;
  CSymbolRecord& operator=(const CSymbolRecord&) = delete;

  const std::string& GetCode() const { return m_strCode; }
  const std::string& GetAltCode() const { return m_strAltCode; }
  const std::string& GetFurtherCode() const { return m_strFurtherCode; }  // quote field 143
  const std::string& GetMarketText() const { return m_strMarketText; }    // quote field 141
  const std::string& GetFieldChars() const { return m_strFieldLayout; }
  const std::string& GetEnglishName() const { return m_strEnglishName; }
  const std::string& GetTraditionalName() const { return m_strTradName; }
  const std::string& GetSimplifiedName() const { return m_strSimpName; }
  int32_t GetItemId() const { return m_nItemId; }
  uint16_t GetMarketId() const { return m_nMarketId; }
  char GetTypeLetter() const { return m_cType; }
  char GetSecondFlag() const { return m_cSecondFlag; }
  const std::vector<std::string>& GetAliases() const { return m_aliases; }
  int IsComplete() const { return m_bComplete; }
  int GetErrorReason() const { return m_nErrorReason; }

  // Traditional name for interface languages 2 and 3, English otherwise.
  const std::string& GetName() const;
  // 2 traditional, 3 simplified, anything else English.
  const std::string& GetNameByLanguage(int language) const;
  // "Stock", "Warrant", ... or "Unknow" for a letter outside the table.
  const char* GetTypeName() const { return TypeNameOf(m_cType); }
  static const char* TypeNameOf(char letter);

  void AddRef() { ++m_nUseCount; }
  // Below 2 the count becomes 0 and the time stamp is renewed.
  void Release();
  int IsInUse() const { return m_nUseCount != 0; }
  uint16_t GetUseCount() const { return m_nUseCount; }
  std::time_t GetTimeStamp() const { return m_tStamp; }

  // Splits an alias text at ',' (pieces trimmed on the right; the piece after
  // the last ',' is kept even when empty; a text without ',' only when not empty).
  static void SplitAliases(const std::string& aliasText, std::vector<std::string>& out);

 private:
  friend class CSymbolRecordRef;
  friend class CSymbolDirectory;
  uint32_t m_nOwners = 0;  // references, once the directory took the record
  bool m_bShared = false;  // taken by the directory: references own it
  uint16_t m_nUseCount = 0;
  uint16_t m_nMarketId = 0;
  char m_cType = 0;
  char m_cSecondFlag = 0;
  uint8_t m_bComplete = 0;
  uint8_t m_nErrorReason = 0;
  int32_t m_nItemId = 0;
  std::time_t m_tStamp = 0;
  std::string m_strCode;
  std::string m_strAltCode;
  std::string m_strFurtherCode;
  std::string m_strEnglishName;
  std::string m_strSimpName;
  std::string m_strTradName;
  std::string m_strFieldLayout;
  std::string m_strMarketText;
  std::vector<std::string> m_aliases;
};

// One pending request of the directory; owns its callback.
class CSymbolRequest {
 public:
  CSymbolRequest(std::unique_ptr<CWatcher> callback, uint16_t requestId, std::string paddedCode);
  virtual ~CSymbolRequest();
  // Hands the record to the callback (CWatcher::OnItemRecord) when there is one.
  virtual void Deliver(CSymbolRecord* record);

  CWatcher* GetCallback() const { return m_pCallback.get(); }
  uint16_t GetRequestId() const { return m_nRequestId; }
  const std::string& GetCode() const { return m_strCode; }

 private:
  std::unique_ptr<CWatcher> m_pCallback;
  uint16_t m_nRequestId;
  std::string m_strCode;
};

class CSymbolDirectory {
 public:
  CSymbolDirectory();
  virtual ~CSymbolDirectory();
  CSymbolDirectory(const CSymbolDirectory&) = delete;
  CSymbolDirectory& operator=(const CSymbolDirectory&) = delete;

  // Sends the request; the base class sends nothing.
  virtual void RequestFromServer(const std::string& paddedCode, uint16_t requestId);

  // Every operation pads the code it is given.
  CSymbolRecord* Find(const std::string& code) const;
  CSymbolRecordRef FindShared(const std::string& code) const;
  // 1 when a complete record exists; an incomplete one is removed when unused.
  int HasCompleteRecord(const std::string& code);
  // Takes ownership of the callback (may be null); answers through
  // CWatcher::OnItemRecord, at once when a complete record is held.
  void RequestSymbol(const std::string& code, std::unique_ptr<CWatcher> callback);
  void OnSymbolReply(std::unique_ptr<CSymbolRecord> record, uint16_t requestId);
  void OnSymbolError(uint16_t requestId, const std::string& codeText, int reason);
  // Deletes the record of the code unless it is in use; 1 when removed.
  int Remove(const std::string& code);
  // Registers a local record (code only, complete) when the code has none.
  void Add(const std::string& code);
  // Drops the pending requests of a client; returns how many.
  int CancelRequests(int32_t clientId);
  CSymbolRecord* FindByAltCode(const std::string& text) const;
  // The record a history symbol names: by alternate code, else by code
  // (charts ask for history by the record's own code).
  CSymbolRecord* FindHistoryRecord(const std::string& symbol) const;

  // Stores a record under its code, replacing any record there (a replaced
  // record stays valid for whoever still holds a reference). Returns the
  // stored record.
  CSymbolRecord* StoreRecord(std::unique_ptr<CSymbolRecord> record);

  int GetRecordCount() const { return static_cast<int>(m_records.size()); }
  int GetPendingCount() const { return m_nPending; }

 private:
  // Keyed by a view of the record's own padded code.
  std::unordered_map<std::string_view, CSymbolRecordRef> m_records;
  std::list<std::unique_ptr<CSymbolRequest>> m_requests;
  int m_nPending = 0;
};

// The directory made at login: sends RQRF / RQRs through the session.
class CServerSymbolDirectory : public CSymbolDirectory {
 public:
  ~CServerSymbolDirectory() override = default;
  void RequestFromServer(const std::string& paddedCode, uint16_t requestId) override;
};

// The directory of the current connection, or null.
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CSymbolDirectory* GetSymbolDirectory();
void SetSymbolDirectory(CSymbolDirectory* directory);
