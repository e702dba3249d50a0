// subkey: the secure data of one DS1991/DS1425 subkey, read or written with its password.
#include "cli/command_kit.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/memory_image.h"
#include "cli/results.h"
#include "model/chipfunctions.h"
#include "model/hexview.h"

#include <algorithm>

namespace wb::cli {

namespace {

// Subkey area layout: ID, password, secure data.
constexpr std::size_t kPasswordAt = 8;
constexpr std::size_t kSecureAt = 16;

std::string SecureDump(unsigned subkey)
{
    const MemoryArea* a = Area(subkey);
    const ViewRange range{a->base + static_cast<std::uint32_t>(kSecureAt), a->length - static_cast<std::uint32_t>(kSecureAt)};
    std::string text = RenderBytes(DumpText(range), std::span(a->bytes).subspan(kSecureAt, range.length));
    std::erase(text, '\r');
    return text + "\n";
}

std::string SecureHex(unsigned subkey)
{
    const MemoryArea* a = Area(subkey);
    return HexDigits(std::span(a->bytes).subspan(kSecureAt, a->length - kSecureAt));
}

} // namespace

int RunSubkey(const Invocation& inv, Console& console)
{
    const Results results(inv.common.json);
    Session session(console, inv.common);
    const RomCode& rom = inv.roms.front();
    const Job job = inv.subkeyWrite ? Job::SubkeyWrite : Job::SubkeyRead;
    if (const int rc = PrepareDevice(session, rom, job, "subkey"))
        return rc;
    if (inv.subkeyWrite && !LoadImage(console, session.Page(), inv.inFile))
        return kUsage;

    // The password goes where the page keeps it, bytes 8 to 15 of the subkey's area, and the
    // view shows the area as a user would have typed it.
    const unsigned n = inv.subkey;
    MemoryArea* area = Area(n);
    std::ranges::copy(inv.password, area->bytes.begin() + kPasswordAt);
    RenderActiveView(session.Page(), n, n);

    if (const int rc = ConnectTo(session, rom))
        return rc;
    Step step = StepsFor(rom[0], job).front();
    step.boxes = static_cast<std::uint8_t>(1u << (n - 1)); // "Apply Action for Subkey n"
    const StepOutcome outcome = session.Run(step);
    nlohmann::ordered_json fields{{"rom", RomHex(rom)}, {"subkey", n}};
    if (!outcome.ok) {
        fields["result"] = ResultWord(false, outcome.cancelled);
        results.Line(fields, RomHex(rom) + " subkey " + std::to_string(n) + " " + ResultWord(false, outcome.cancelled));
        return kFailed;
    }
    if (inv.subkeyWrite) {
        fields["result"] = "ok";
        results.Line(fields, RomHex(rom) + " subkey " + std::to_string(n) + " ok");
        return kDone;
    }
    if (!inv.outFile.empty()) {
        if (!SaveImage(console, session.Page(), inv.outFile))
            return kUsage;
        fields["file"] = inv.outFile;
        fields["result"] = "ok";
        results.Line(fields, RomHex(rom) + " subkey " + std::to_string(n) + " -> " + inv.outFile);
        return kDone;
    }
    fields["data"] = SecureHex(n);
    fields["result"] = "ok";
    results.Block(fields, SecureDump(n));
    return kDone;
}

} // namespace wb::cli
