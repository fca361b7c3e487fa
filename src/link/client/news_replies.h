// Reading the news records of the quote link (live news, headline and search
// replies) into news records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "history/news/news_record.h"
#include "link/session/quote_message.h"

// The headline as shown: leading white space removed, and the time it starts
// with moved from exchange time to the user's clock (minus the time-zone
// setting in minutes, minus 8 hours):
//  - group 15 of classes 102 and 111, longer than 14 bytes: "yy-mm-dd hh:mm"
//    (any separators) becomes "%y/%m/%d %H:%M" and the rest from byte 14;
//  - other headlines longer than 5 bytes, "hh:mm": classes 102 and 111 give
//    "%02d:%02d " and the rest from byte 5; class 115 gives the record
//    time's date with that time as "%y/%m/%d %H:%M" and the rest from byte 5.
// A headline whose time is not made of digits, and any shorter one, is kept
// as it is.
std::string ConvertHeadline(std::string_view headline, uint8_t messageClass, uint16_t group, int64_t recordTime,
                            int32_t gmtMinutes);

// One news record of class 102, 111 or 115 read from its payload (the
// headline converted with the current time-zone setting). `requestId` and
// `last` get the reply's request id and last flag (0 for class 102).
std::unique_ptr<CNewsRecord> ReadNewsRecord(const CQuoteMessage& message, uint16_t& requestId, char& last);
