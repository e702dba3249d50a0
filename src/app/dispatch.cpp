#include "app/dispatch.h"

#include "drivers/ds18b20.h"
#include "drivers/ds18s20.h"
#include "drivers/ds1963l.h"
#include "drivers/ds1991.h"
#include "drivers/ds1992.h"
#include "drivers/ds1994.h"
#include "drivers/ds2405.h"
#include "drivers/ds2415.h"
#include "drivers/ds2430a.h"
#include "drivers/ds2431.h"
#include "drivers/ds24b33.h"
#include "drivers/ds2890.h"
#include "link/clock.h"
#include "link/portfunctions.h"
#include "model/chipfunctions.h"
#include "model/messages.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <functional>
#include <vector>

namespace wb {

namespace {

// ---- what every recipe does ----------------------------------------------------------------

bool operationRunning = false;

struct RunningOperation {
    RunningOperation() { operationRunning = true; }
    ~RunningOperation() { operationRunning = false; }
};

// The connection check before every driver call: message 2 when no port is open.
bool Connected()
{
    if (PortIsOpen())
        return true;
    SendMsg(2);
    return false;
}

void RefreshRom(RecipePage& page)
{
    ParseAreaView(0, 0, page.FieldText(3));
}

void ShowByte(RecipePage& page, int edit, std::uint8_t value)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    page.SetFieldText(edit, text);
}

void ShowBytes0To3(RecipePage& page, const OpResult& r)
{
    for (int i = 0; i < 4; ++i)
        ShowByte(page, 4 + i, r.value[static_cast<std::size_t>(i)]);
}

std::uint8_t Field(RecipePage& page, int edit)
{
    // The TA block keeps two hex digits in front of its fields, so this always gives a byte.
    return FieldByte(page.FieldText(edit)).value_or(0);
}

std::uint16_t TargetAddress(RecipePage& page)
{
    return static_cast<std::uint16_t>(Field(page, 4) | Field(page, 5) << 8);
}

std::uint32_t FieldAuthorization(RecipePage& page)
{
    return std::uint32_t{Field(page, 4)} | std::uint32_t{Field(page, 5)} << 8 | std::uint32_t{Field(page, 6)} << 16;
}

std::uint32_t Authorization(const OpResult& r)
{
    return std::uint32_t{r.value[0]} | std::uint32_t{r.value[1]} << 8 | std::uint32_t{r.value[2]} << 16;
}

std::uint32_t Length(unsigned area)
{
    return Area(area)->length;
}

std::uint16_t Base(unsigned area)
{
    return static_cast<std::uint16_t>(Area(area)->base);
}

void Parse(RecipePage& page, unsigned pair, unsigned area)
{
    ParseActiveView(page.Views(), pair, area);
}

void Render(RecipePage& page, unsigned pair, unsigned area)
{
    RenderActiveView(page.Views(), pair, area);
}

constexpr std::uint32_t kAccepted = 0x800000; // E/S bit 7 (AA) of an authorization

// ---- the recipe shapes -----------------------------------------------------------------------

using Recipe = std::function<void(RecipePage&)>;

// The common shape: start message, ROM, inputs, connection check, one operation, its result.
struct Single {
    MessageId start;
    bool rom;
    std::function<void(RecipePage&)> before;                  // inputs into the model
    std::function<OpResult(RecipePage&)> operation;
    std::function<void(RecipePage&, const OpResult&)> shown;  // results onto the page
    MessageId success;
    MessageId failure;
};

Recipe Run(Single s)
{
    return [s](RecipePage& page) {
        SendMsg(s.start);
        if (s.rom)
            RefreshRom(page);
        if (s.before)
            s.before(page);
        if (!Connected())
            return;
        const OpResult r = s.operation(page);
        if (!r.ok) {
            SendMsg(s.failure);
            return;
        }
        if (s.shown)
            s.shown(page, r);
        SendMsg(s.success);
    };
}

// A whole area written through the scratchpad, one page at a time.
struct ScratchpadOps {
    OpResult (*write)(std::uint16_t, std::uint32_t, unsigned);
    OpResult (*read)();
    OpResult (*copy)(std::uint32_t);
};

struct PageWriteSpec {
    ScratchpadOps ops;
    MessageId start;
    unsigned area;      // W
    unsigned pair;      // its views
    unsigned pageArea;  // P = the length of this area
    bool statusTest;    // E/S bits 5 (PF) and 7 (AA) must be clear after the write
    bool showTrailing;  // the copy's byte 3 into Edit7
};

Recipe PageWrite(PageWriteSpec w)
{
    return [w](RecipePage& page) {
        SendMsg(w.start);
        RefreshRom(page);
        Parse(page, w.pair, w.area);
        const std::uint32_t p = Length(w.pageArea);
        const std::uint32_t pages = p ? Length(w.area) / p : 0;
        for (std::uint32_t b = 0; b < pages; ++b) {
            const auto address = static_cast<std::uint16_t>(Base(w.area) + b * p);
            if (!Connected())
                return;
            w.ops.write(address, p, w.area); // its own failure ends the recipe at the next check
            if (!Connected())
                return;
            const OpResult read = w.ops.read();
            if (!read.ok || (w.statusTest && ((read.value[2] >> 5) & 5) != 0)) {
                SendMsg(105);
                return;
            }
            if (!Connected())
                return;
            const OpResult copy = w.ops.copy(Authorization(read));
            if (!copy.ok) {
                SendMsg(105);
                return;
            }
            if (w.showTrailing)
                ShowByte(page, 7, copy.value[3]);
        }
        SendMsg(106);
    };
}

// The DS1991/DS1425 buttons that act on each ticked subkey.
Recipe SubkeyLoop(MessageId start, OpResult (*operation)(unsigned), MessageId success, MessageId failure,
                  bool parseFirst, bool renderAfter)
{
    return [=](RecipePage& page) {
        SendMsg(start);
        RefreshRom(page);
        int selected = 0;
        for (unsigned s = 1; s <= 3; ++s) {
            if (!page.Checked(static_cast<int>(s)))
                continue;
            ++selected;
            if (parseFirst)
                Parse(page, s, s);
            if (!PortIsOpen()) {
                SendMsg(2); // the loop goes on with the next subkey
                continue;
            }
            if (operation(s).ok) {
                SendMsg(success);
                if (renderAfter)
                    Render(page, s, s);
            } else {
                SendMsg(failure);
            }
        }
        if (selected == 0)
            SendMsg(133);
    };
}

int RegisterSelection(RecipePage& page)
{
    return (page.Checked(1) ? 1 : 0) + (page.Checked(2) ? 2 : 0) + (page.Checked(3) ? 4 : 0);
}

// DS1994/DS1427: copies with the authorization read; with CheckBox4 twice more with AA set.
// Returns the last copy's result, or nothing when a connection check failed.
std::optional<OpResult> TimekeepingCopy(RecipePage& page, std::uint32_t authorization)
{
    if (!Connected())
        return std::nullopt;
    OpResult copy = Ds1994CopyScratchpad(authorization);
    if (page.Checked(4)) {
        for (int i = 0; i < 2; ++i) {
            if (!Connected())
                return std::nullopt;
            copy = Ds1994CopyScratchpad(authorization | kAccepted);
        }
    }
    return copy;
}

void TimekeepingWrite(RecipePage& page)
{
    SendMsg(144);
    RefreshRom(page);
    Parse(page, 2, 2);
    const auto passes = Ds1994RegisterPasses(static_cast<unsigned>(RegisterSelection(page)));
    if (passes.empty()) {
        SendMsg(145);
        return;
    }
    for (const Ds1994RegisterPass& pass : passes) {
        if (!Connected())
            return;
        Ds1994WriteScratchpad(pass.address, pass.count, 2);
        if (!Connected())
            return;
        const OpResult read = Ds1994ReadScratchpad();
        if (!read.ok) {
            SendMsg(105);
            return;
        }
        const auto copy = TimekeepingCopy(page, Authorization(read));
        if (!copy)
            return;
        if (!copy->ok) {
            SendMsg(105);
            return;
        }
    }
    SendMsg(106);
}

void TimekeepingRead(RecipePage& page)
{
    SendMsg(146);
    RefreshRom(page);
    const auto passes = Ds1994RegisterPasses(static_cast<unsigned>(RegisterSelection(page)));
    if (passes.empty()) {
        SendMsg(145);
        return;
    }
    OpResult last;
    for (const Ds1994RegisterPass& pass : passes) {
        if (!Connected())
            return;
        last = Ds1994ReadMemory(pass.address, pass.count, 2);
    }
    if (!last.ok) {
        SendMsg(107);
        return;
    }
    ShowByte(page, 7, last.value[3]);
    Render(page, 2, 2);
    SendMsg(108);
}

void TimekeepingCopyButton(RecipePage& page)
{
    SendMsg(118);
    const std::uint32_t authorization = FieldAuthorization(page);
    RefreshRom(page);
    const auto copy = TimekeepingCopy(page, authorization);
    if (copy)
        SendMsg(copy->ok ? 110 : 109);
}

void LockApplicationRegister(RecipePage& page)
{
    if (!page.ConfirmLock()) {
        SendMsg(115);
        return;
    }
    SendMsg(129);
    RefreshRom(page);
    if (!Connected())
        return;
    SendMsg(Ds2430aLockAppRegister().ok ? 110 : 109);
}

// ---- thermometers ----------------------------------------------------------------------------

struct Thermometer {
    OpResult (*writeScratchpad)();
    OpResult (*readScratchpad)();
    OpResult (*copyScratchpad)();
    OpResult (*recallEeprom)();
    OpResult (*readPowerSupply)();
    OpResult (*convertT)();
    float (*temperature)();
    void (*logLine)(); // the resolution and alarm line (DS18B20) or the alarm line (DS18S20)
};

constexpr Thermometer kDs18b20{Ds18b20WriteScratchpad, Ds18b20ReadScratchpad, Ds18b20CopyScratchpad,
                               Ds18b20RecallEeprom,    Ds18b20ReadPowerSupply, Ds18b20ConvertT,
                               Ds18b20Temperature,     Ds18b20LogSettings};
constexpr Thermometer kDs18s20{Ds18s20WriteScratchpad, Ds18s20ReadScratchpad, Ds18s20CopyScratchpad,
                               Ds18s20RecallEeprom,    Ds18s20ReadPowerSupply, Ds18s20ConvertT,
                               Ds18s20Temperature,     Ds18s20LogAlarms};

const Thermometer* ThermometerOf(std::uint8_t code)
{
    switch (code) {
    case 0x10: return &kDs18s20;
    case 0x22:
    case 0x28: return &kDs18b20;
    default: return nullptr;
    }
}

Recipe StartPolling(const Thermometer& t)
{
    return [&t](RecipePage& page) {
        SendMsg(119);
        // Unlike the original recipe, the ROM field is read here too: polling otherwise addresses
        // whatever ROM an earlier click left, and shows that device's reading (or none at all).
        RefreshRom(page);
        if (!Connected())
            return;
        const OpResult power = t.readPowerSupply();
        if (power.ok && power.value[0] == 0xFF) {
            page.SetPolling(true);
            SendMsg(103);
        } else {
            SendMsg(111);
        }
    };
}

void StopPolling(RecipePage& page)
{
    SendMsg(123);
    page.SetPolling(false);
    SendMsg(104);
}

Recipe PowerSupplyQuery(const Thermometer& t)
{
    return [&t](RecipePage& page) {
        SendMsg(126);
        RefreshRom(page); // as start polling: the device the ROM field shows
        if (!Connected())
            return;
        const OpResult power = t.readPowerSupply();
        if (!power.ok)
            SendMsg(107);
        else
            SendMsg(power.value[0] == 0x00 ? 112 : power.value[0] == 0xFF ? 113 : 114);
    };
}

Recipe RecallAndRead(const Thermometer& t)
{
    return [&t](RecipePage& page) {
        SendMsg(124);
        RefreshRom(page);
        if (!Connected())
            return;
        if (!t.recallEeprom().ok) {
            SendMsg(107);
            return;
        }
        if (!Connected())
            return;
        if (!t.readScratchpad().ok) {
            SendMsg(107);
            return;
        }
        t.logLine();
        Render(page, 1, 1);
        SendMsg(108);
    };
}

Recipe ThermometerRecipe(const Thermometer& t, int button)
{
    switch (button) {
    case 4:
        return Run({116, true, [](RecipePage& p) { Parse(p, 1, 1); }, [&t](RecipePage&) { return t.writeScratchpad(); },
                    nullptr, 106, 105});
    case 5:
        return Run({117, true, nullptr, [&t](RecipePage&) { return t.readScratchpad(); },
                    [&t](RecipePage& p, const OpResult&) {
                        t.logLine();
                        Render(p, 1, 1);
                    },
                    108, 107});
    case 6:
        return Run({118, true, nullptr, [&t](RecipePage&) { return t.copyScratchpad(); }, nullptr, 110, 109});
    case 7: return StartPolling(t);
    case 8: return StopPolling;
    case 9: return PowerSupplyQuery(t);
    case 10: return RecallAndRead(t);
    default: return nullptr;
    }
}

// ---- DS2890: bytes typed into its fields ----------------------------------------------------

Recipe PotentiometerWrite(int edit, OpResult (*operation)(std::uint8_t))
{
    return [=](RecipePage& page) {
        SendMsg(142);
        RefreshRom(page);
        const auto value = FieldByte(page.FieldText(edit));
        if (!value) { // "???" or another text with no hex byte in front: nothing to send
            SendMsg(105);
            return;
        }
        if (!Connected())
            return;
        const OpResult r = operation(*value);
        SendMsg(r.ok && r.value[3] == 0 ? 106 : 105);
    };
}

// ---- the recipes at a glance -----------------------------------------------------------------

struct Row {
    std::vector<std::uint8_t> codes;
    std::array<Recipe, 9> buttons; // Button4 to Button12; empty: no recipe
};

const ScratchpadOps kDs2431Ops{Ds2431WriteScratchpad, Ds2431ReadScratchpad, Ds2431CopyScratchpad};
const ScratchpadOps kDs24b33Ops{Ds24b33WriteScratchpad, Ds24b33ReadScratchpad, Ds24b33CopyScratchpad};
const ScratchpadOps kDs1992Ops{Ds1992WriteScratchpad, Ds1992ReadScratchpad, Ds1992CopyScratchpad};
const ScratchpadOps kDs1994Ops{Ds1994WriteScratchpad, Ds1994ReadScratchpad, Ds1994CopyScratchpad};
const ScratchpadOps kDs1963lOps{Ds1963lWriteScratchpad, Ds1963lReadScratchpad, Ds1963lCopyScratchpad};

// Write scratchpad from TA with the views of `pair` in area `area`, its byte 3 into Edit7 or not.
Recipe TaWrite(const ScratchpadOps& ops, unsigned pair, unsigned area, bool showTrailing)
{
    return Run({116, true, [=](RecipePage& p) { Parse(p, pair, area); },
                [&ops, area](RecipePage& p) { return ops.write(TargetAddress(p), Length(area), area); },
                [showTrailing](RecipePage& p, const OpResult& r) {
                    if (showTrailing)
                        ShowByte(p, 7, r.value[3]);
                },
                106, 105});
}

Recipe TaRead(const ScratchpadOps& ops, unsigned pair, unsigned area)
{
    return Run({117, true, nullptr, [&ops](RecipePage&) { return ops.read(); },
                [=](RecipePage& p, const OpResult& r) {
                    ShowBytes0To3(p, r);
                    Render(p, pair, area);
                },
                108, 107});
}

Recipe TaCopy(const ScratchpadOps& ops)
{
    return Run({118, true, nullptr, [&ops](RecipePage& p) { return ops.copy(FieldAuthorization(p)); },
                [](RecipePage& p, const OpResult& r) { ShowByte(p, 7, r.value[3]); }, 110, 109});
}

// A memory read of area `area` by the operation, byte 3 into Edit7, the area into `pair`'s views.
Recipe MemoryRead(MessageId start, std::function<OpResult()> operation, unsigned pair, unsigned area)
{
    return Run({start, true, nullptr, [operation](RecipePage&) { return operation(); },
                [=](RecipePage& p, const OpResult& r) {
                    ShowByte(p, 7, r.value[3]);
                    Render(p, pair, area);
                },
                108, 107});
}

std::vector<Row> MakeRecipes()
{
    std::vector<Row> rows;

    rows.push_back({{0x02, 0x82}, // DS1991, DS1425
                    {Run({116, true, [](RecipePage& p) { Parse(p, 4, 4); }, [](RecipePage&) { return Ds1991WriteScratchpad(); },
                          nullptr, 106, 105}),
                     Run({117, true, nullptr, [](RecipePage&) { return Ds1991ReadScratchpad(); },
                          [](RecipePage& p, const OpResult&) { Render(p, 4, 4); }, 108, 107}),
                     SubkeyLoop(118, Ds1991CopyScratchpad, 110, 109, false, false),
                     SubkeyLoop(134, Ds1991WriteSubkey, 106, 105, true, false),
                     SubkeyLoop(135, Ds1991ReadSubkey, 108, 107, false, true),
                     SubkeyLoop(136, Ds1991WritePassword, 106, 105, true, false)}});

    rows.push_back({{0x04, 0x84}, // DS1994, DS1427
                    {TaWrite(kDs1994Ops, 3, 3, false), TaRead(kDs1994Ops, 3, 3), TimekeepingCopyButton,
                     PageWrite({kDs1994Ops, 121, 1, 1, 3, false, false}), TimekeepingWrite,
                     MemoryRead(124, [] { return Ds1994ReadMemory(Base(1), Length(1), 1); }, 1, 1), TimekeepingRead}});

    rows.push_back({{0x05}, // DS2405
                    {Run({137, true, nullptr, [](RecipePage&) { return Ds2405ReadState(); },
                          [](RecipePage& p, const OpResult& r) { ShowByte(p, 4, r.value[0]); }, 108, 107}),
                     Run({138, true, nullptr, [](RecipePage&) { return Ds2405Toggle(); },
                          [](RecipePage& p, const OpResult& r) { ShowByte(p, 4, r.value[0]); }, 139, 140})}});

    rows.push_back({{0x08, 0x06, 0x0A, 0x0C}, // DS1992, DS1993, DS1995, DS1996
                    {TaWrite(kDs1992Ops, 2, 2, true), TaRead(kDs1992Ops, 2, 2), TaCopy(kDs1992Ops),
                     PageWrite({kDs1992Ops, 121, 1, 1, 2, false, true}),
                     MemoryRead(124, [] { return Ds1992ReadMemory(Base(1)); }, 1, 1)}});

    for (std::uint8_t code : {std::uint8_t{0x10}, std::uint8_t{0x22}, std::uint8_t{0x28}}) { // thermometers
        Row row{{code}, {}};
        for (int b = 4; b <= 12; ++b)
            row.buttons[static_cast<std::size_t>(b - 4)] = ThermometerRecipe(*ThermometerOf(code), b);
        rows.push_back(row);
    }

    rows.push_back(
        {{0x14}, // DS2430A
         {Run({116, true, [](RecipePage& p) { Parse(p, 1, 2); }, [](RecipePage&) { return Ds2430aWriteScratchpad(2); },
               nullptr, 106, 105}),
          Run({117, true, nullptr, [](RecipePage&) { return Ds2430aReadScratchpad(); },
               [](RecipePage& p, const OpResult&) { Render(p, 1, 2); }, 108, 107}),
          Run({118, true, nullptr, [](RecipePage&) { return Ds2430aCopyScratchpad(); }, nullptr, 110, 109}),
          Run({120, true, [](RecipePage& p) { Parse(p, 2, 3); }, [](RecipePage&) { return Ds2430aWriteAppRegister(); },
               nullptr, 106, 105}),
          [](RecipePage& p) { // write the data memory: the scratchpad from area 1, then the copy
              SendMsg(121);
              RefreshRom(p);
              Parse(p, 1, 1);
              if (!Connected())
                  return;
              Ds2430aWriteScratchpad(1);
              if (!Connected())
                  return;
              SendMsg(Ds2430aCopyScratchpad().ok ? 106 : 105);
          },
          Run({127, true, nullptr, [](RecipePage&) { return Ds2430aReadStatus(); },
               [](RecipePage& p, const OpResult& r) { ShowByte(p, 4, r.value[0]); }, 108, 107}),
          [](RecipePage& p) { // the status, then the application register
              SendMsg(128);
              RefreshRom(p);
              if (!Connected())
                  return;
              const OpResult status = Ds2430aReadStatus();
              if (!Connected())
                  return;
              if (!Ds2430aReadAppRegister().ok) {
                  SendMsg(107);
                  return;
              }
              ShowByte(p, 4, status.value[0]);
              Render(p, 2, 3);
              SendMsg(108);
          },
          Run({124, true, nullptr, [](RecipePage&) { return Ds2430aReadMemory(); },
               [](RecipePage& p, const OpResult&) { Render(p, 1, 1); }, 108, 107}),
          LockApplicationRegister}});

    rows.push_back({{0x1A, 0x1D}, // DS1963L, DS2423
                    {TaWrite(kDs1963lOps, 2, 2, true), TaRead(kDs1963lOps, 2, 2), TaCopy(kDs1963lOps),
                     PageWrite({kDs1963lOps, 121, 1, 1, 2, true, true}),
                     MemoryRead(124, [] { return Ds1963lReadMemory(Base(1)); }, 1, 1),
                     Run({124, true, nullptr, [](RecipePage&) { return Ds1963lReadMemoryCounters(Base(1)); },
                          [](RecipePage& p, const OpResult& r) {
                              ShowByte(p, 7, r.value[3]);
                              Render(p, 1, 1);
                              Render(p, 3, 3);
                          },
                          108, 107})}});

    rows.push_back({{0x23}, // DS24B33
                    {TaWrite(kDs24b33Ops, 2, 2, true), TaRead(kDs24b33Ops, 2, 2), TaCopy(kDs24b33Ops),
                     PageWrite({kDs24b33Ops, 121, 1, 1, 2, true, true}),
                     MemoryRead(124, [] { return Ds24b33ReadMemory(Base(1)); }, 1, 1)}});

    rows.push_back({{0x24, 0x27}, // DS2415, DS2417
                    {Run({142, true, [](RecipePage& p) { Parse(p, 1, 1); }, [](RecipePage&) { return Ds2415WriteClock(); },
                          nullptr, 106, 105}),
                     Run({143, true, nullptr, [](RecipePage&) { return Ds2415ReadClock(); },
                          [](RecipePage& p, const OpResult&) { Render(p, 1, 1); }, 108, 107})}});

    rows.push_back({{0x2C}, // DS2890
                    {PotentiometerWrite(4, Ds2890WritePosition),
                     Run({143, true, nullptr, [](RecipePage&) { return Ds2890ReadPosition(); },
                          [](RecipePage& p, const OpResult& r) {
                              ShowByte(p, 4, r.value[0]);
                              ShowByte(p, 5, r.value[1]);
                          },
                          108, 107}),
                     Run({149, true, nullptr, [](RecipePage&) { return Ds2890Increment(); },
                          [](RecipePage& p, const OpResult& r) { ShowByte(p, 4, r.value[0]); }, 151, 150}),
                     Run({149, true, nullptr, [](RecipePage&) { return Ds2890Decrement(); },
                          [](RecipePage& p, const OpResult& r) { ShowByte(p, 4, r.value[0]); }, 151, 150}),
                     PotentiometerWrite(5, Ds2890WriteControl),
                     Run({143, true, nullptr, [](RecipePage&) { return Ds2890ReadControl(); },
                          [](RecipePage& p, const OpResult& r) {
                              ShowByte(p, 6, r.value[2]);
                              ShowByte(p, 5, r.value[1]);
                          },
                          108, 107})}});

    rows.push_back({{0x2D}, // DS2431
                    {TaWrite(kDs2431Ops, 3, 3, true), TaRead(kDs2431Ops, 3, 3), TaCopy(kDs2431Ops),
                     PageWrite({kDs2431Ops, 122, 2, 2, 3, true, true}),
                     MemoryRead(125, [] { return Ds2431ReadMemory(Base(2), Length(2), 2); }, 2, 2),
                     PageWrite({kDs2431Ops, 121, 1, 1, 3, true, true}),
                     MemoryRead(124, [] { return Ds2431ReadMemory(Base(1), Length(1), 1); }, 1, 1)}});
    return rows;
}

const Recipe* FindRecipe(int button)
{
    static const std::vector<Row> rows = MakeRecipes();
    if (button < 4 || button > 12)
        return nullptr;
    for (const Row& row : rows)
        for (std::uint8_t code : row.codes)
            if (code == CurrentChip) {
                const Recipe& r = row.buttons[static_cast<std::size_t>(button - 4)];
                return r ? &r : nullptr;
            }
    return nullptr;
}

} // namespace

std::optional<std::uint8_t> FieldByte(const std::string& text)
{
    if (text.size() < 2 || !std::isxdigit(static_cast<unsigned char>(text[0])) ||
        !std::isxdigit(static_cast<unsigned char>(text[1])))
        return std::nullopt;
    return static_cast<std::uint8_t>(std::stoi(text.substr(0, 2), nullptr, 16));
}

bool HasRecipe(int button)
{
    return FindRecipe(button) != nullptr;
}

bool OperationRunning()
{
    return operationRunning;
}

void RunRecipe(int button, RecipePage& page)
{
    const Recipe* recipe = FindRecipe(button);
    if (!recipe || operationRunning)
        return;
    RunningOperation running;
    (*recipe)(page);
}

void PollingTick(RecipePage& page)
{
    if (operationRunning)
        return; // never inside another operation; the timer stays as it was and ticks again
    RunningOperation running;
    page.SetPolling(false);
    const Thermometer* t = ThermometerOf(CurrentChip);
    if (!t)
        return;
    if (!Connected())
        return;
    t->convertT();
    Pause(2000);
    if (!Connected())
        return;
    if (!t->readScratchpad().ok) {
        SendMsg(107);
        return;
    }
    page.SetFieldText(4, TemperatureText(t->temperature()));
    page.SetPolling(true);
}

} // namespace wb
