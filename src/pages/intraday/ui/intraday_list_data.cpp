/*
 * Hands the tick store's text to the lists as they paint, and answers colour -1 for a row outside
 * the buckets.
 */
#include "pages/intraday/ui/intraday_list_data.h"

#include "platform/ui/ui_text.h"

QString CIntraTickListData::CellText(int row, int column) const { return UiText(m_store.TickText(row, column)); }

QString CIntraBucketListData::CellText(int row, int column) const { return UiText(m_store.BucketText(row, column)); }

int64_t CIntraBucketListData::RowColor(int row) const {
  if (row < 0 || row >= m_store.BucketCount()) return -1;
  return m_store.BucketColor(row);
}
