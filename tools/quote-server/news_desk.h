// The news service of the quote server: headline pages per language, group
// and day, the story of a headline, word searches over past days and new
// headlines pushed to the pages a client watches. Everything is generated
// from the day and the clock alone, so one request always gets the same
// answer.
//
// Requests (after the four-character request id):
//   page   (class 11, RQRR): start time (10, C time) + letter ('E'/'C') + "G" + group (3)
//   story  (class 7, RQRM):  language + time (10) + group (3) + source (6)
//   search (class 15, RQRE): from (10) + to (10) + letter + limit (3) + logic ('E' exact,
//                            'A' all words, 'O' any word) + target ('H' headlines, 'B' with
//                            stories, 'S' related codes) + text
//   watch  (class 4, RARN):  count (3) + page key ("E000", "C000", " 000" or letter + group)
// Replies: class 111 records for a page (a page with nothing yet gets the refusal
// 122 kind 'E' "No news found"), class 115 for a search (ended by a group-15
// record with the last flag), class 107 for a story, class 102 for a pushed headline.
// A record: [id (4)] [last] language + time (10) + group (3) + source (6) + flag +
// related codes + "*" + headline; the headline starts with the exchange time "hh:mm"
// (group 15: "yy-mm-dd hh:mm").
//
// A day has a headline at 00:00 and then every 20 minutes from 08:00 to 19:40
// (exchange time), in groups 1 to 3 by turn; group 15 has a trade message every hour
// from 09:00 to 16:00. Nothing later than the clock is served.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

struct NewsItem {
  char language = 'E';
  std::int64_t time = 0;  // C time (UTC)
  unsigned group = 0;
  std::string source;
  std::string related;
  std::string headline;
};

inline constexpr int kMaxSearchDays = 62;
inline constexpr int kMaxSearchResults = 999;

// The items of the exchange day holding `utc`, in time order, of one
// language; group 0 means every group but 15. Items later than `now_utc`
// are left out.
std::vector<NewsItem> NewsOfDay(char language, unsigned group, std::int64_t utc, std::int64_t now_utc);
// The story text of an item (lines end with CR LF, and one link).
std::string NewsStory(char language, std::int64_t time, unsigned group);
// The items matching a search, oldest first, at most `limit` (0: up to
// kMaxSearchResults).
std::vector<NewsItem> SearchNews(std::string_view text, char logic, char target, char language, std::int64_t from,
                                 std::int64_t to, int limit, std::int64_t now_utc);
// The record fields after the id and last flag.
std::string NewsRecordText(const NewsItem& item);

}  // namespace qs
