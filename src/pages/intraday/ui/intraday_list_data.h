// The intraday store as the rows of its owner-data lists: the transaction
// list (611) and the volume-by-time list (619) ask it for the rows they paint.
#pragma once

#include "pages/intraday/intraday_store.h"
#include "shell/controls/ui/striped_lists.h"

// Transactions, newest first: time, volume, price and the side letter.
class CIntraTickListData : public IReportListData {
 public:
  explicit CIntraTickListData(const CIntraTickStore& store) : m_store(store) {}
  QString CellText(int row, int column) const override;

 private:
  const CIntraTickStore& m_store;
};

// The 15-minute buckets, newest first, each row in the colour of the side
// that traded more.
class CIntraBucketListData : public IReportListData {
 public:
  explicit CIntraBucketListData(const CIntraTickStore& store) : m_store(store) {}
  QString CellText(int row, int column) const override;
  int64_t RowColor(int row) const override;

 private:
  const CIntraTickStore& m_store;
};
