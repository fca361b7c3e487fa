/*
 * Lets the user overwrite one quote value on the server from a grid cell. The cell's column gives
 * a field number, which is mapped to the character the record carries; a field without one ends
 * the edit silently. The row's symbol is the key and is checked before the user is asked for a
 * value, then key and value are checked together before sending. Nothing is written to the grid
 * here.
 */
#include "pages/monitor/ui/server_data_edit.h"

#include "link/client/quote_client.h"
#include "pages/monitor/monitor_page.h"
#include "pages/monitor/ui/common_input_dlg.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "shell/view/view_client.h"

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
  // Accepts bytes 0x20 to 0x7E only, so an accented letter in UTF-8 is refused, as is a tab.
  for (unsigned char c : value)
    if (c < 0x20 || c >= 0x7F) return EServerEditCheck::kBadValue;
  return EServerEditCheck::kOk;
}

void EditServerData(QWidget* parent, const CMonitorPage& page, const IMonitorGrid& grid, int row, int col) {
  // Row 0 is the header and column 0 the symbol, so neither can be edited.
  if (row < 1 || col < 1 || row > page.GetRowCount() || col > page.GetColumnCount()) return;
  const std::optional<char> fieldChar = ServerFieldChar(page.GetColumnField(col));
  if (!fieldChar) return;
  std::string symbol(Trim(grid.GetValue(row, 0)));
  CViewDataClient::TrimUpperString(symbol);
  if (symbol.empty()) return;
  // The empty value always passes, so this call tests the key alone and spares the user a dialog
  // whose answer could not be sent.
  if (CheckServerEdit(symbol, std::string()) == EServerEditCheck::kBadKey) {
    GetPromptService().ShowMessage(parent, QStringLiteral("The symbol is longer than the server's 10-character key."),
                                   EPromptIcon::kWarning);
    return;
  }
  CCommonInputDlg dialog("Modify Server Data", "New Value", grid.GetValue(row, col), parent);
  if (dialog.DoModal() != CCommonInputDlg::kIdOk) return;
  if (CheckServerEdit(symbol, dialog.Value()) != EServerEditCheck::kOk) {
    GetPromptService().ShowMessage(
        parent,
        QStringLiteral("The new value must be a short text (at most 20 characters) without control characters."),
        EPromptIcon::kWarning);
    return;
  }
  // Without a session nothing is sent. The symbol is padded only now, because padding earlier
  // would distort the length check.
  if (CQuoteSession* session = GetQuoteClient())
    session->SendIUPU(0, CViewDataClient::PadSymbol(symbol, false), *fieldChar, dialog.Value());
}
