#include "pages/monitor/ui/server_data_edit.h"

std::optional<char> ServerFieldChar(uint16_t fieldId) {
  switch (fieldId) {
    case 129: return '1';
    case 130: return '2';
    case 133: return '3';
    case 139: return 'Z';
    case 140: return 'Y';
    case 144: return '4';
    case 145: return '5';
    case 147: return '6';
    case 148: return '7';
    case 190: return '7';
    case 151: return '!';
    case 152: return '@';
    case 153: return '0';
    case 154: return 'O';
    case 155: return 'I';
    case 160: return '"';
    case 169: return 'S';
    default: return std::nullopt;
  }
}

EServerEditCheck CheckServerEdit(const std::string& symbol, const std::string& value) {
  if (symbol.empty() || symbol.size() > kServerEditKeyLength) return EServerEditCheck::kBadKey;
  if (value.size() > kServerEditValueLength) return EServerEditCheck::kBadValue;
  for (unsigned char c : value)
    if (c < 0x20 || c >= 0x7F) return EServerEditCheck::kBadValue;
  return EServerEditCheck::kOk;
}
