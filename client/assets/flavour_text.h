// The one line of flavour text under an item's stats on the inspection panels.
#pragma once

#include "model/records/item.h"

#include <optional>
#include <string_view>

namespace morva {

// Chosen by the item's ability, tome state, set, kind and finally its name;
// nothing when no line fits (the panel then shows none).
std::optional<std::string_view> item_flavour_text(const Item& item);

// An exact, case-sensitive match of the whole display name.
std::optional<std::string_view> item_flavour_text_by_name(std::string_view name);

} // namespace morva
