#pragma once
// The memory chips' recipes that are more than one shape of recipe_kit.h: the target-address
// scratchpad buttons, the memory reads, the DS1994/DS1427 timekeeping registers and the
// DS2430A's procedures.
#include "recipes/recipe_kit.h"

#include <functional>

namespace wb::recipe {

// Write scratchpad at the TA block's address with the views of `pair` in area `area` (the
// scratchpad), its byte 3 into Edit7 or not.
Recipe TaWrite(const ScratchpadOps& ops, unsigned pair, unsigned area, bool showTrailing);
// Read scratchpad: TA1, TA2, E/S and the trailing byte into Edit4 to Edit7, the area into views.
Recipe TaRead(const ScratchpadOps& ops, unsigned pair, unsigned area);
// Copy scratchpad with the authorization typed into Edit4 to Edit6; byte 3 into Edit7.
Recipe TaCopy(const ScratchpadOps& ops);
// A memory read into area `area`: byte 3 into Edit7, the area into the views of `pair`.
Recipe MemoryRead(MessageId start, std::function<OpResult()> operation, unsigned pair, unsigned area);

// DS1994/DS1427: the selected timekeeping registers through the scratchpad (Button8), read
// (Button10), and "Copy Scratchpad to Memory" with its three-times option (Button6).
void TimekeepingWrite(RecipePage& page);
void TimekeepingRead(RecipePage& page);
void TimekeepingCopyButton(RecipePage& page);

// DS2430A: the data memory written through the scratchpad and copied (Button8); the status and
// the application register read (Button10); the application register locked after the
// question (Button12).
void Ds2430aWriteMemory(RecipePage& page);
void Ds2430aReadStatusAndRegister(RecipePage& page);
void LockApplicationRegister(RecipePage& page);

} // namespace wb::recipe
