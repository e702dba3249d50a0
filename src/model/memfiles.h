#pragma once
// BIN and Intel HEX data files. A file holds the chip type's file image: areas 1 to n of the
// current chip (n from the catalogue: 3 for the DS1991/DS1425 subkeys, 2 for DS1994, DS1427 and
// DS2431, 1 for the other memories, none for DS2405 and DS2890) back to back; their chip
// addresses are contiguous, so an image offset is a chip address.
//
// Loads fill the areas and render them into the active tab page's views; saves parse those
// views into the areas and write the image. Everything is reported through the log; the file
// layer's own failures come back as a text for an error box. Nothing here throws or shows a
// dialog: the window asks the user what SaveDataRequest says to ask.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/hexview.h"

namespace wb {

enum class DataFormat { Bin, Hex };

struct FileOutcome {
    bool current = false;             // the file becomes the current one (the file-name line)
    std::optional<std::string> error; // the file layer's failure, for an error box
    friend bool operator==(const FileOutcome&, const FileOutcome&) = default;
};

// Areas 1..n that make the file image of a family code; nothing for a code outside the
// catalogue (0 included): an unknown chip.
std::optional<unsigned> FileImageAreas(std::uint8_t code);

// Each logs its own first line (22 to 25), then refuses an unknown chip (17) or one without
// memory (26) before any file is touched.
//
// LoadBin: byte i of the image from byte i of the file; a short file leaves the rest as it was,
// bytes past the image are ignored, and either way one line says how many bytes were left
// unchanged (303) or skipped (304). The file becomes current.
// LoadHex: records ":LLAAAATT<data>CC" with count, address and type read at fixed places,
// hex digits in either case. Types 00 data, 01 end (the file becomes current), 02 segment
// base, 04 linear base (both added to every data address), 03 and 05 stop with messages 18 and
// 19. An unknown type, a line not starting with ":", a wrong checksum, or a line too short for
// what it declares or with a non-hex character where a digit must stand stops with message 20;
// such a line stores nothing. Empty lines are skipped. Bytes stored before a stop stay, and the
// areas are rendered however the reading ended; data bytes that fell outside every area are
// counted in one line (302).
FileOutcome LoadBin(std::string_view fileName, HexViews& views);
FileOutcome LoadHex(std::string_view fileName, HexViews& views);

// SaveBin writes the image; SaveHex writes one ":08" data record per 8 bytes and the end
// record ":00000001FF" (no break after it). The new content goes to a temporary file in the
// same folder that then replaces the target, so a failed save leaves any earlier file whole.
// A symbolic link is followed: the file it points to is replaced, not the link.
FileOutcome SaveBin(std::string_view fileName, HexViews& views);
FileOutcome SaveHex(std::string_view fileName, HexViews& views);

// "Load Data from File..." once the user chose a file: message 3 when no chip type is chosen;
// otherwise LoadHex for a name ending in "hex" (any case), LoadBin for any other.
FileOutcome LoadDataFile(std::string_view fileName, HexViews& views);

// The format a data file is read in: HEX for a name ending in "hex" (any case), BIN for any other.
DataFormat LoadFormatOf(std::string_view fileName);
// The format a data file is saved in: BIN for a name ending in "bin" (any case), HEX for any other.
DataFormat SaveFormatOf(std::string_view fileName);

struct SaveTarget {
    std::string fileName;
    DataFormat format;
    friend bool operator==(const SaveTarget&, const SaveTarget&) = default;
};

// "Save Data to File as...": the name the save dialog returned and its filter entry (*.bin or
// *.hex). The name gets ".bin" (".hex") appended unless its last three characters already read
// "bin" ("hex") in any case: dump.hex saved as BIN is dump.hex.bin.
SaveTarget SaveAsTarget(std::string_view chosenName, DataFormat filter);

// "Save Data to File": with no current file the window asks for a name, as "Save Data to File
// as..." does; otherwise it asks whether to overwrite that file (OK/Cancel, in the interface
// language, naming it) and on OK saves `target`: BIN for a name ending in "bin" (any case), HEX
// for any other.
struct SaveRequest {
    enum class Ask { FileName, Overwrite };
    Ask ask;
    SaveTarget target; // for Ask::Overwrite
};
SaveRequest SaveDataRequest(std::string_view currentFileName);

// Saves in the target's format.
FileOutcome SaveDataFile(const SaveTarget& target, HexViews& views);

} // namespace wb
