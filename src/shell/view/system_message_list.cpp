#include "shell/view/system_message_list.h"

#include "platform/archive.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "shell/view/view_strings.h"

namespace {

int CaptionId(char kind) {
  switch (CSystemMessageList::NormalizeKind(kind)) {
    case 'M': return IDS_MESSAGE_ANNOUNCEMENT;
    case 'A': return IDS_MESSAGE_SYSTEM_ALERT;
    default: return IDS_MESSAGE_INFORMATION;
  }
}

// Every caption, trailing blanks ignored ("System Alert " has one).
bool CaptionMatches(std::string_view caption, int id) {
  const std::string_view wanted = TrimRight(caption);
  for (int language = 1; language <= 3; ++language) {
    const std::string text = LoadResString(id, language);
    if (!text.empty() && TrimRight(text) == wanted) return true;
  }
  return false;
}

}  // namespace

char CSystemMessageList::NormalizeKind(char kind) { return kind == 'M' || kind == 'A' ? kind : 'I'; }

std::string CSystemMessageList::Caption(char kind) {
  RegisterViewStrings();
  return LoadResString(CaptionId(kind));
}

int CSystemMessageList::ImageIndex(char kind) {
  const char k = NormalizeKind(kind);
  return k == 'M' ? 0 : k == 'A' ? 1 : 2;
}

char CSystemMessageList::KindFromCaption(std::string_view caption) {
  RegisterViewStrings();
  if (CaptionMatches(caption, IDS_MESSAGE_ANNOUNCEMENT)) return 'M';
  if (CaptionMatches(caption, IDS_MESSAGE_SYSTEM_ALERT)) return 'A';
  return 'I';
}

std::string CSystemMessageList::FormatTime(std::time_t when) {
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm tm{};
  if (!localtime_r(&when, &tm)) return {};
  return FormatC("%02d:%02d:%02d %s %02d, %02d", tm.tm_hour, tm.tm_min, tm.tm_sec, kMonths[tm.tm_mon % 12], tm.tm_mday,
                 tm.tm_year % 100);
}

void CSystemMessageList::AddMessage(char kind, std::string text, std::time_t now) {
  if (m_rows.size() >= kMaxRows) m_rows.resize(kMaxRows - 1);
  m_rows.push_front(Row{NormalizeKind(kind), std::move(text), FormatTime(now)});
}

void CSystemMessageList::AppendMessage(char kind, std::string text, std::string time) {
  if (m_rows.size() >= kMaxRows) m_rows.resize(kMaxRows - 1);
  m_rows.push_back(Row{NormalizeKind(kind), std::move(text), std::move(time)});
}

void CSystemMessageList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteDword(static_cast<uint32_t>(m_rows.size()));
    for (const Row& row : m_rows) {
      ar.WriteString(Caption(row.kind));
      ar.WriteString(row.message);
      ar.WriteString(row.time);
    }
    return;
  }
  const uint32_t count = ar.ReadDword();
  // Three texts of at least one length byte each per row.
  if (count > ar.GetRemaining() / 3)
    throw CArchiveException(CArchiveException::kBadCount, "message view: row count larger than the data");
  CSystemMessageList read;
  for (uint32_t i = 0; i < count; ++i) {
    std::string caption = ar.ReadString();
    std::string message = ar.ReadString();
    std::string time = ar.ReadString();
    read.AppendMessage(KindFromCaption(caption), std::move(message), std::move(time));
  }
  m_rows = std::move(read.m_rows);
}
