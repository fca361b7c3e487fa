// The text rules of the text pop-up window: line ends and its caption.
#pragma once

#include <string>
#include <string_view>

// Every carriage return or line feed that is not part of a CR LF pair
// becomes CR LF; then CR LF is appended.
std::string NormaliseLineBreaks(std::string_view text);

// The caption for a text already normalised: the characters after the first
// CR LF up to the next CR or LF (at most 511 bytes); empty when the text
// starts with a line break or has a single line.
std::string PopupCaption(std::string_view normalised);
