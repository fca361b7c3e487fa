// The rows of the system message view: the newest messages of the quote
// network (announcements, system alerts, information) with their times.
#pragma once

#include <cstddef>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>

class CArchive;

class CSystemMessageList {
 public:
  static constexpr size_t kMaxRows = 100;

  struct Row {
    char kind;  // 'M' announcement, 'A' system alert, 'I' information
    std::string message;
    std::string time;
  };

  // Inserts a row at the top with `now` as "%H:%M:%S %b %d, %y" (local
  // time); the bottom row goes when the list is full.
  void AddMessage(char kind, std::string text, std::time_t now);
  // Appends a row at the bottom with the given time text (loading); a full
  // list gives up its last row first.
  void AppendMessage(char kind, std::string text, std::string time);
  void Clear() { m_rows.clear(); }

  const std::deque<Row>& GetRows() const { return m_rows; }
  size_t GetCount() const { return m_rows.size(); }

  // 32-bit row count, then per row, top to bottom, the caption, the message
  // and the time as counted texts. Loading recognises the captions of every
  // interface language; a truncated or hostile block throws
  // CArchiveException and leaves the rows as they were.
  void Serialize(CArchive& ar);

  // 'M', 'A' or 'I' for any kind character.
  static char NormalizeKind(char kind);
  // The current language's caption of the kind.
  static std::string Caption(char kind);
  // The image of the kind in the view's image list: 0, 1 or 2.
  static int ImageIndex(char kind);
  // The kind whose caption, in any of the three languages, is `caption`.
  static char KindFromCaption(std::string_view caption);
  // "%H:%M:%S %b %d, %y" with English month names, whatever the locale.
  static std::string FormatTime(std::time_t when);

 private:
  std::deque<Row> m_rows;
};
