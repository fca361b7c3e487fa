/*
 * Creates a new signal system for a kind code and hands its ownership to the caller.
 */
#include "charttools/trade_signal_kinds.h"

#include "charttools/f1_trader_system.h"
#include "charttools/swing_trader_system.h"

std::unique_ptr<CTradeSignal> MakeTradeSignal(int kind) {
  if (kind == kSignalKindArrows) return std::make_unique<CF1TraderSystem>();
  if (kind == kSignalKindBars) return std::make_unique<CSwingTraderSystem>();
  return nullptr;
}
