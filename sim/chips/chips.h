#pragma once
// Factories of the chip models, one per model file. The family code in rom tells a model
// which member of its family it is (DS18B20 or DS1822, DS2415 or DS2417, ...).
#include "../device.h"
#include "../device_options.h"

#include <memory>

namespace sim {

std::unique_ptr<Device> makeDs18b20(const Rom& rom, const DeviceOptions& options); // 28h, 22h
std::unique_ptr<Device> makeDs18s20(const Rom& rom, const DeviceOptions& options); // 10h
std::unique_ptr<Device> makeDs2405(const Rom& rom, const DeviceOptions& options);  // 05h
std::unique_ptr<Device> makeDs2415(const Rom& rom, const DeviceOptions& options);  // 24h, 27h
std::unique_ptr<Device> makeDs2890(const Rom& rom, const DeviceOptions& options);  // 2Ch

} // namespace sim

namespace sim {

std::unique_ptr<Device> makeDs2431(const Rom& rom, const DeviceOptions& options);  // 2Dh
std::unique_ptr<Device> makeDs2430a(const Rom& rom, const DeviceOptions& options); // 14h
std::unique_ptr<Device> makeDs24b33(const Rom& rom, const DeviceOptions& options); // 23h
std::unique_ptr<Device> makeDs1992(const Rom& rom, const DeviceOptions& options);  // 08h, 06h, 0Ah, 0Ch
std::unique_ptr<Device> makeDs1994(const Rom& rom, const DeviceOptions& options);  // 04h, 84h
std::unique_ptr<Device> makeDs1963l(const Rom& rom, const DeviceOptions& options); // 1Ah, 1Dh
std::unique_ptr<Device> makeDs1991(const Rom& rom, const DeviceOptions& options);  // 02h, 82h

} // namespace sim
