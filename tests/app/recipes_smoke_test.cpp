// The operation buttons reach the drivers: a chip page's read runs against the simulated chip.
#include "support/window_fixture.h"

#include <QPlainTextEdit>

namespace {

class Recipes : public wbtest::WindowFixture {};

TEST_F(Recipes, Ds2431ReadDataMemoryShowsTheChipsBytes)
{
    const sim::Rom rom = sim::makeRom(0x2D, {1, 2, 3, 4, 5, 6});
    bench.addDevice(sim::makeDevice(rom, sim::NoOptions()));
    ConnectToSimulator();
    Click("Button3");
    auto* grid = Find<QTableWidget>("StringGrid1");
    grid->setCurrentCell(0, 0);
    Trigger("Select1");
    Click("Button10");
    EXPECT_EQ(Section(), QStringList({"Chip DS2431 is selected.", "Reading from the EEPROM is starting.",
                                      "Success. Data have read."}));
    EXPECT_EQ(Find<QLineEdit>("Edit7")->text(), "FF");
}

TEST_F(Recipes, AClickWhileDisconnectedLogsStartAndPortMessageOnly)
{
    Trigger("DS24311");
    Button("Button10")->setEnabled(true); // the page keeps it disabled; the recipe still checks
    Click("Button10");
    EXPECT_EQ(Log(), QStringList({"Chip DS2431 is selected.", "Reading from the EEPROM is starting.",
                                  "Error. The COM-port is not available."}));
    EXPECT_EQ(bench.gateway.packets(), 0u);
}

} // namespace
