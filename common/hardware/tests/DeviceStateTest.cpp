/*
 * Checks that device state and control settings survive the trip between setters, getters and XML,
 * and that an item not marked present is neither written nor reported. Setters take a presence
 * flag with the value, and getters return that presence. Boxes and their powers are created on
 * first use by number and can then be read by number or by list position. Loading and ModifyFrom
 * merge into what an object already holds, so several tests fill an object first to see what
 * stays.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "zk4common/DeviceState.h"

namespace {

// The document as pugixml reads it, for checks independent of the helper.
pugi::xml_document Parse(const QString& text) {
    // The UTF-8 temporary lives only to the end of the statement, which is enough because
    // load_string copies its text. A failed parse is recorded but does not stop the test; later
    // lookups then meet null nodes.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(text.toUtf8().constData())) << text.toStdString();
    return doc;
}

TEST(DeviceState, WritesOnlyPresentItems) {
    CDeviceState s;
    QString text;
    s.SetScreenLuminance(1, 80);
    ASSERT_EQ(s.GetXMLString(&text), S_OK);
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    pugi::xml_document doc = Parse(text);
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.name(), "DeviceState");
    ASSERT_EQ(std::distance(root.children().begin(), root.children().end()), 1);
    EXPECT_STREQ(root.first_child().name(), "ScreenLuminance");
    EXPECT_STREQ(root.first_child().text().get(), "80");

    // Floats in six decimals, integers truncated, in document order.
    s.SetCloseScreenTempThreshold(1, 45.5);
    // The calls run in a different order from the list expected below, so the element order is
    // shown to be fixed by the writer and not by the order of setting.
    s.SetEnvirLuminance(1, -3);
    s.SetBoxTemperature(1, 1, 40.25);
    s.SetBoxDoorState(1, 1, 1);
    ASSERT_EQ(s.GetXMLString(&text), S_OK);
    doc = Parse(text);
    root = doc.document_element();
    std::vector<std::string> names;
    for (pugi::xml_node c : root.children()) names.push_back(c.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Boxes", "CloseScreenTempThreshold", "EnvirLuminance",
                                               "ScreenLuminance"}));
    EXPECT_STREQ(root.child("CloseScreenTempThreshold").text().get(), "45.500000");
    EXPECT_STREQ(root.child("EnvirLuminance").text().get(), "-3");
    pugi::xml_node box = root.child("Boxes").child("Box");
    EXPECT_STREQ(box.child("Number").text().get(), "1");
    EXPECT_STREQ(box.child("Temperature").text().get(), "40.250000");
    EXPECT_STREQ(box.child("DoorState").text().get(), "1");
    // No power was added to the box, so its element is left out altogether rather than written
    // empty.
    EXPECT_FALSE(box.child("Powers"));
}

TEST(DeviceState, GettersSettersAndBoxes) {
    CDeviceState s;
    int32_t present = 9, value = 9;
    double d = 0;
    s.SetScreenPowerCtrl(1, 1);
    // Both outputs start at 9, so the 0 in present must come from the call. Setting the power
    // control just before shows that the two controls keep separate presence flags.
    EXPECT_EQ(s.GetScreenShowCtrl(&present, &value), 0);
    EXPECT_EQ(present, 0);
    s.SetScreenShowCtrl(1, 5);
    EXPECT_EQ(s.GetScreenShowCtrl(&present, &value), 1);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(value, 5);

    // One call creates box 3 and power 2 in it. The box then exists with neither temperature nor
    // door state, so those getters answer 0 for a box that is in the list.
    s.SetBoxPowerState(3, 2, 1);
    ASSERT_EQ(s.GetBoxCount(), 1);
    int32_t number = 0;
    EXPECT_EQ(s.GetBoxNumberByIndex(0, &number), 1);
    EXPECT_EQ(number, 3);
    EXPECT_EQ(s.GetBoxTemperature(3, &present, &d), 0);
    EXPECT_EQ(s.GetBoxDoorState(3, &present, &value), 0);
    EXPECT_EQ(s.GetBoxPowerCount(0), 1);
    EXPECT_EQ(s.GetBoxPowerNumberByIndex(0, 0, &number), 1);
    EXPECT_EQ(number, 2);
    s.SetBoxPowerState(3, 2, 4);  // found by number, not added again
    EXPECT_EQ(s.GetBoxPowerCount(0), 1);
    EXPECT_EQ(s.GetBoxPowerState(3, 2, &value), 1);
    EXPECT_EQ(value, 4);
    EXPECT_EQ(s.GetBoxPowerState(3, 9, &value), 0);
    EXPECT_EQ(s.GetBoxPowerState(8, 2, &value), 0);
    s.SetBoxDoorState(3, 1, 2);
    EXPECT_EQ(s.GetBoxDoorStateByIndex(0, &present, &value), 1);
    EXPECT_EQ(value, 2);

    // Positions outside the lists, negative ones too, answer 0.
    for (int32_t index : {-1, 1, 1000}) {
        // Position 1 is the first past the single box and its single power, which catches a bound
        // that is off by one.
        EXPECT_EQ(s.GetBoxNumberByIndex(index, &number), 0);
        EXPECT_EQ(s.GetBoxTemperatureByIndex(index, &present, &d), 0);
        EXPECT_EQ(s.GetBoxDoorStateByIndex(index, &present, &value), 0);
        EXPECT_EQ(s.GetBoxPowerCount(index), 0);
        EXPECT_EQ(s.GetBoxPowerNumberByIndex(0, index, &number), 0);
        EXPECT_EQ(s.GetBoxPowerStateByIndex(0, index, &value), 0);
        EXPECT_EQ(s.GetBoxPowerStateByIndex(index, 0, &value), 0);
    }

    // The threshold keeps its fraction.
    s.SetCloseScreenTempThreshold(1, -45.9);
    EXPECT_EQ(s.GetCloseScreenTempThreshold(&present, &d), 1);
    EXPECT_EQ(d, -45.9);
}

TEST(DeviceState, ControlTextLoadsOnlyWhatItHolds) {
    CDeviceCtrl c;
    c.SetScreenLuminance(1, 60);
    c.SetCloseScreenTempThreshold(1, 70.0);
    // The text names only the power control, so luminance 60 and threshold 70 must outlast the
    // load.
    EXPECT_EQ(c.LoadXMLString(
                  "<?xml version=\"1.0\"?><DeviceCtrl><ScreenPowerCtrl>1</ScreenPowerCtrl></DeviceCtrl>"),
              S_OK);
    int32_t present = 0, value = 0;
    double d = 0;
    EXPECT_EQ(c.GetScreenPowerCtrl(&present, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(c.GetScreenLuminance(&present, &value), 1);
    EXPECT_EQ(value, 60);
    EXPECT_EQ(c.GetCloseScreenTempThreshold(&present, &d), 1);
    EXPECT_EQ(d, 70.0);
    EXPECT_EQ(c.GetScreenShowCtrl(&present, &value), 0);

    // A text that does not parse changes nothing and is not a success of 0.
    EXPECT_NE(c.LoadXMLString("<DeviceCtrl><ScreenShowCtrl>"), S_OK);
    EXPECT_EQ(c.GetScreenShowCtrl(&present, &value), 0);

    // An element whose text is no number marks the item present, value kept.
    EXPECT_EQ(c.LoadXMLString("<X><ScreenLuminance>bright</ScreenLuminance></X>"), S_OK);
    EXPECT_EQ(c.GetScreenLuminance(&present, &value), 1);
    EXPECT_EQ(value, 60);

    // Copies take all four items; the text round-trips.
    CDeviceCtrl copy(c);
    QString text;
    ASSERT_EQ(copy.GetXMLString(&text), S_OK);
    CDeviceCtrl back;
    ASSERT_EQ(back.LoadXMLString(text), S_OK);
    EXPECT_EQ(back.GetCloseScreenTempThreshold(&present, &d), 1);
    EXPECT_EQ(d, 70.0);
    EXPECT_EQ(back.GetScreenPowerCtrl(&present, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(back.GetScreenLuminance(&present, &value), 1);
    EXPECT_EQ(value, 60);
}

TEST(DeviceState, ModifyFromAndRoundTrip) {
    CDeviceState from;
    from.SetBoxTemperature(1, 1, 40.5);
    from.SetBoxPowerState(1, 7, 1);
    from.SetScreenShowCtrl(1, 2);
    CDeviceState into;
    into.SetScreenShowCtrl(1, 9);
    into.SetScreenLuminance(1, 30);
    // Present items replace those held, so 9 becomes 2. Items absent from the source stay, so
    // luminance keeps its 30, and the box with its power is carried over.
    ASSERT_EQ(into.ModifyFrom(from), S_OK);
    int32_t present = 0, value = 0;
    double d = 0;
    EXPECT_EQ(into.GetBoxTemperature(1, &present, &d), 1);
    EXPECT_EQ(d, 40.5);
    EXPECT_EQ(into.GetBoxPowerState(1, 7, &value), 1);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(into.GetScreenShowCtrl(&present, &value), 1);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(into.GetScreenLuminance(&present, &value), 1);
    EXPECT_EQ(value, 30);

    CDeviceState two;
    two.SetBoxTemperature(4, 1, 38.125);
    two.SetBoxPowerState(4, 1, 1);
    // A power in state 0 still counts as an entry: it has to survive the round trip, and box 4
    // must come back with two powers.
    two.SetBoxPowerState(4, 2, 0);
    two.SetBoxDoorState(9, 1, 1);
    two.SetBoxPowerState(9, 1, 3);
    two.SetEnvirLuminance(1, 500);
    QString text;
    ASSERT_EQ(two.GetXMLString(&text), S_OK);
    CDeviceState back;
    ASSERT_EQ(back.LoadXMLString(text), S_OK);
    QString again;
    ASSERT_EQ(back.GetXMLString(&again), S_OK);
    // Comparing the second text with the first covers element order, box order and number format
    // at once. 38.125 fits in six decimals, so nothing is lost in writing it.
    EXPECT_EQ(again, text);
    ASSERT_EQ(back.GetBoxCount(), 2);
    EXPECT_EQ(back.GetBoxPowerCount(0), 2);
    EXPECT_EQ(back.GetBoxPowerState(9, 1, &value), 1);
    EXPECT_EQ(value, 3);

    // Loading appends boxes; those held stay.
    ASSERT_EQ(back.LoadXMLString(text), S_OK);
    // Boxes 4 and 9 are added again although their numbers are already held, giving 2 + 2 = 4. To
    // replace a state instead of extending it, load into a new object.
    EXPECT_EQ(back.GetBoxCount(), 4);
}

}  // namespace
