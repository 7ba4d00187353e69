// The trade between two players.
#pragma once

#include "client/render/framebuffer.h"
#include "model/ints.h"
#include <variant>

namespace morva {

struct TradeNone {};

struct TradeRequested {};

struct TradeIncoming {};

struct TradeOpen {};

struct TradeCompleted {};

// NoTrade first: a town starts without a trade.
using TradeState = std::variant<TradeNone, TradeRequested, TradeIncoming, TradeOpen, TradeCompleted>;

void draw_trade_window(Framebuffer& framebuffer, const TradeState& trade);

} // namespace morva
