#pragma once
// The data-file loaders against any file: LoadHex and LoadBin must neither crash nor touch a
// byte of an area past its length, must log only texts of the message table, must leave the
// views of the page behind and the views outside the image alone, and must leave every view
// they render in the dump layout, showing exactly the bytes the areas now hold. A BIN file
// must land byte for byte.
//
// Input: byte 0 picks the chip type (its place in the catalogue), byte 1 the loader (bit 0:
// HEX, else BIN) and the active tab page (bit 1); the rest is the file.
// Shared by fuzz/memfiles_fuzz.cpp and the regression test, which replays saved inputs.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check_text.h"
#include "fuzz/view_layout.h"
#include "model/chipfunctions.h"
#include "model/hexview.h"
#include "model/memfiles.h"
#include "model/messages.h"

#if defined(__SANITIZE_ADDRESS__)
#define WB_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WB_FUZZ_ASAN 1
#endif
#endif
#ifdef WB_FUZZ_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace wbfuzz {

// The eight views as plain strings, as the window's widgets would hold them.
struct StringViews : wb::HexViews {
    int tab = 0;
    std::array<std::string, wb::kViewCount + 1> texts; // index = view number
    int TabIndex() const override { return tab; }
    std::string Text(unsigned view) const override { return texts.at(view); }
    void SetText(unsigned view, const std::string& text, int) override { texts.at(view) = text; }
    void SetCaret(unsigned, int) override {}
};

// With AddressSanitizer, bytes of an area past its length are made unreadable for the
// duration of a load, so a read past the length is caught where it happens, not only a write.
inline void GuardAreaTails(bool on)
{
#ifdef WB_FUZZ_ASAN
    for (auto& area : wb::MemoryAreas) {
        std::uint8_t* tail = area.bytes.data() + area.length;
        const std::size_t size = area.bytes.size() - area.length;
        if (on)
            ASAN_POISON_MEMORY_REGION(tail, size);
        else
            ASAN_UNPOISON_MEMORY_REGION(tail, size);
    }
#else
    (void)on;
#endif
}

// What the bytes past each area's length hold before a load; they must hold it after.
inline const std::vector<std::uint8_t>& TailPattern()
{
    static const std::vector<std::uint8_t> pattern = [] {
        std::vector<std::uint8_t> bytes(wb::kAreaCapacity);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 131 + 0x5A);
        return bytes;
    }();
    return pattern;
}

// True when `line` is `text` with each of its places %1 to %9 filled by something non-empty.
inline bool FillsPlaces(std::string_view text, std::string_view line)
{
    if (text.empty())
        return line.empty();
    if (text.size() >= 2 && text[0] == '%' && text[1] >= '1' && text[1] <= '9') {
        for (std::size_t n = 1; n <= line.size(); ++n)
            if (FillsPlaces(text.substr(2), line.substr(n)))
                return true;
        return false;
    }
    return !line.empty() && line[0] == text[0] && FillsPlaces(text.substr(1), line.substr(1));
}

inline bool IsKnownMessage(const std::string& line)
{
    for (const auto& entry : wb::MessageTable())
        if (FillsPlaces(entry.english, line) || FillsPlaces(entry.russian, line))
            return true;
    return false;
}

// Empty when every invariant holds; otherwise the first one broken.
WB_FUZZ_UNCOVERED inline std::string CheckDataFileLoad(std::span<const std::uint8_t> input,
                                     const std::filesystem::path& scratchFile)
{
    const auto catalogue = wb::ChipCatalogue();
    const wb::CatalogueEntry& chip = catalogue[(input.empty() ? 0 : input[0]) % catalogue.size()];
    const std::uint8_t flags = input.size() > 1 ? input[1] : 0;
    const bool hex = flags & 1;
    const auto file = input.size() > 2 ? input.subspan(2) : std::span<const std::uint8_t>{};

    wb::ResetMessages();
    wb::ResetChipState();
    wb::ResetViewRanges();
    std::vector<std::string> log;
    wb::SetLogSink([&log](const std::string& line) { log.push_back(line); });

    wb::SelectChip(chip.code);
    wb::PrepareAreas(chip.code);
    StringViews views;
    views.tab = flags >> 1 & 1;
    for (unsigned view = 1; view <= wb::kViewCount; ++view)
        views.texts[view] = *wb::InitAreaViews(view);
    const StringViews before = views;
    log.clear();

    for (auto& area : wb::MemoryAreas)
        std::copy(TailPattern().begin() + area.length, TailPattern().end(), area.bytes.begin() + area.length);

    {
        std::ofstream out(scratchFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out)
            return "cannot write the scratch file " + scratchFile.string();
    }

    GuardAreaTails(true);
    const std::string name = scratchFile.string();
    const wb::FileOutcome outcome = hex ? wb::LoadHex(name, views) : wb::LoadBin(name, views);
    GuardAreaTails(false);
    wb::SetLogSink({});

    const std::string what = std::string(hex ? "LoadHex" : "LoadBin") + " on " + std::string(chip.name) + ": ";
    for (std::size_t n = 0; n < wb::kAreaCount; ++n) {
        const wb::MemoryArea& area = wb::MemoryAreas[n];
        const std::size_t tail = wb::kAreaCapacity - area.length;
        if (std::memcmp(area.bytes.data() + area.length, TailPattern().data() + area.length, tail) == 0)
            continue;
        const auto changed = std::mismatch(area.bytes.begin() + area.length, area.bytes.end(),
                                           TailPattern().begin() + area.length);
        return what + "area " + std::to_string(n + 1) + " byte " +
               std::to_string(changed.first - area.bytes.begin()) + " past its length " +
               std::to_string(area.length) + " changed";
    }

    if (outcome.error)
        return what + "a readable file was refused: " + *outcome.error;
    if (log.empty() || log.front() != *wb::MessageText(hex ? 23 : 22, 0))
        return what + "the log does not start with the loading message";
    for (const auto& line : log)
        if (!IsKnownMessage(line))
            return what + "the log holds an unknown line: " + Shown(line);

    if (chip.fileAreas == 0) {
        if (log.size() != 2 || outcome.current)
            return what + "a chip without memory should only be refused";
    } else if (!hex) {
        std::size_t image = 0;
        for (unsigned n = 1; n <= chip.fileAreas; ++n)
            image += wb::Area(n)->length;
        // One more line tells a file of another size: the bytes left unchanged or skipped.
        std::vector<std::string> lines{std::string(*wb::MessageText(22, 0))};
        if (file.size() != image)
            lines.push_back(wb::FillIn(*wb::MessageText(file.size() < image ? 303 : 304, 0),
                                          {std::to_string(file.size() < image ? image - file.size() : file.size() - image)}));
        if (log != lines || !outcome.current)
            return what + "a BIN load should log its line (and the size line) and make the file current";
        std::size_t offset = 0;
        for (unsigned n = 1; n <= chip.fileAreas; ++n) {
            const wb::MemoryArea& area = *wb::Area(n);
            for (std::size_t i = 0; i < area.length; ++i, ++offset) {
                const std::uint8_t expected = offset < file.size() ? file[offset] : 0xFF;
                if (area.bytes[i] != expected)
                    return what + "area " + std::to_string(n) + " byte " + std::to_string(i) +
                           " is not the file's byte " + std::to_string(offset);
            }
        }
    }

    for (unsigned view = 1; view <= wb::kViewCount; ++view) {
        const unsigned pair = (view + 1) / 2;
        const bool rendered = chip.fileAreas > 0 && (view % 2 == 1) == (views.tab == 0) &&
                              pair <= chip.fileAreas;
        if (!rendered) {
            if (views.texts[view] != before.texts[view])
                return what + "view " + std::to_string(view) + " changed but was not the image's";
            continue;
        }
        if (const std::string broken = CheckViewLayout(before.texts[view], views.texts[view]); !broken.empty())
            return what + "view " + std::to_string(view) + ": " + broken;
        const wb::MemoryArea& area = *wb::Area(pair);
        std::vector<std::uint8_t> shown(std::min<std::size_t>(area.length, wb::ViewRangeOf(view).length), 0xFF);
        wb::ParseBytes(views.texts[view], shown);
        if (!std::equal(shown.begin(), shown.end(), area.bytes.begin()))
            return what + "view " + std::to_string(view) + " does not show area " + std::to_string(pair);
    }
    return {};
}

} // namespace wbfuzz
