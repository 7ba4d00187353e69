// Readers of the item and character records, each a walk over the record's field list.
#include "model/records/item.h"

namespace morva {

// Each reader hands its record type to read_wire_value, which value-initialises a T, lets
// wire_read fill it in the order of the record's field list, and returns the reader's stored error
// once the reader has failed, so a half-read record never reaches the caller.
Expected<Item, WireError> read_item(WireReader& r) { return read_wire_value<Item>(r); }
// The whole vector is one wire value, so any failing element leaves the reader failed and the
// caller gets only the error, never a partial list.
Expected<std::vector<Item>, WireError> read_item_list(WireReader& r) { return read_wire_value<std::vector<Item>>(r); }
// QuickSlotItems is a fixed array of three, so no count precedes the three optional items.
Expected<QuickSlotItems, WireError> read_quick_slot_items(WireReader& r) { return read_wire_value<QuickSlotItems>(r); }
Expected<Affix, WireError> read_affix(WireReader& r) { return read_wire_value<Affix>(r); }
Expected<SigilEntry, WireError> read_sigil_entry(WireReader& r) { return read_wire_value<SigilEntry>(r); }
Expected<CharacterSummary, WireError> read_character_summary(WireReader& r)
{
    return read_wire_value<CharacterSummary>(r);
}
Expected<CharacterRecipe, WireError> read_character_recipe(WireReader& r)
{
    return read_wire_value<CharacterRecipe>(r);
}
Expected<GearVisual, WireError> read_gear_visual(WireReader& r) { return read_wire_value<GearVisual>(r); }
Expected<ItemKind, WireError> read_item_kind(WireReader& r) { return read_wire_value<ItemKind>(r); }
Expected<TomeAbility, WireError> read_tome_ability(WireReader& r) { return read_wire_value<TomeAbility>(r); }
Expected<DamageType, WireError> read_damage_type(WireReader& r) { return read_wire_value<DamageType>(r); }
Expected<PortalMode, WireError> read_portal_mode(WireReader& r) { return read_wire_value<PortalMode>(r); }

} // namespace morva
