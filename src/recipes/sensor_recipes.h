#pragma once
// The recipes of the thermometers (their buttons and the polling tick) and of the DS2890's
// register writes typed into its fields.
#include "recipes/recipe_kit.h"

#include <cstdint>

namespace wb::recipe {

// The thermometer unit of a chip type: DS18S20 or DS18B20/DS1822; nothing for another code.
struct Thermometer;
const Thermometer* ThermometerOf(std::uint8_t code);

// Button4 to Button10 of a thermometer page; nothing for another button.
Recipe ThermometerRecipe(const Thermometer& t, int button);

// The thermometer page's polling tick: convert, wait 2000 ms, read, show the temperature.
// Polling goes on only after a read whose CRC matched. A cancel during the wait (the user
// stopped polling) ends the tick silently, with nothing more sent.
void ThermometerTick(const Thermometer& t, RecipePage& page);

// DS2890 "Write Position" and "Write Control": the byte typed into `edit`.
Recipe PotentiometerWrite(int edit, OpResult (*operation)(std::uint8_t));

} // namespace wb::recipe
