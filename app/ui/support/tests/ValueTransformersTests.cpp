#include "TarnovelBase/BaseFunctions.h"
#include "app/dmx/ZQArtNetNodeInfo.h"
#include "app/ui/support/ValueTransformers.h"
#include "app/ui/support/ZQColorTemperatureSliderValueTransformer.h"
#include "app/ui/support/ZQTranslationFunctionValueTransformer.h"
#include "platform/strings/LocalizedStrings.h"
#include "platform/ui/Image.h"
#include "tests/ui/UiTest.h"

#include <cmath>

namespace tarnovel {
namespace {

using platform::PropertyValue;
using platform::ui::ValueTransformer;

class ValueTransformersTests : public test::UiTest {};

struct Row {
  PropertyValue in;
  PropertyValue out;
};

void expectForward(const ValueTransformer& transformer, std::initializer_list<Row> rows) {
  for (const auto& row : rows)
    EXPECT_EQ(transformer.transformedValue(row.in), row.out) << row.in.description();
}

void expectReverse(const ValueTransformer& transformer, std::initializer_list<Row> rows) {
  ASSERT_TRUE(transformer.allowsReverseTransformation());
  for (const auto& row : rows)
    EXPECT_EQ(transformer.reverseTransformedValue(row.in), row.out) << row.in.description();
}

TEST_F(ValueTransformersTests, ChannelsDMXValuesAndPercentages) {
  const ZQChannelNumberValueTransformer channel;
  expectForward(channel,
                {{0, 1}, {511, 512}, {2.9, 3}, {"0", PropertyValue()}, {PropertyValue(), PropertyValue()}});
  // No clamping: channel 0 typed back is -1.
  expectReverse(channel, {{1, 0}, {0, -1}, {512, 511}, {"1", PropertyValue()}});

  const ZQFloatToDMXValueTransformer dmx;
  expectForward(dmx, {{0.5, 128},
                      {1.0, 255},
                      {0.0, 0},
                      {1.2, 306},
                      {-0.5, -128},
                      {true, 255},
                      {"x", PropertyValue()},
                      {NAN, PropertyValue()},
                      {1e30, PropertyValue()}});
  expectReverse(dmx, {{128, 128 / 255.0}, {255, 1.0}, {0, 0.0}, {"128", PropertyValue()}});
  EXPECT_NEAR(*dmx.reverseTransformedValue(128).as<double>(), 0.50196, 1e-5);

  const ZQFloatToPercentValueTransformer percent;
  expectForward(percent,
                {{0.125, 13}, {0.5, 50}, {1.0, 100}, {0.004, 0}, {PropertyValue(), PropertyValue()}});
  expectReverse(percent, {{50, 0.5}, {13, 0.13}, {100, 1.0}, {50.7, 0.5}});
}

TEST_F(ValueTransformersTests, FootprintsAsTextOneWay) {
  const ZQFootprintStringValueTransformer footprint;
  expectForward(footprint,
                {{1, "1 channel"}, {12, "12 channels"}, {0, "0 channels"}, {"12", PropertyValue()}});
  EXPECT_FALSE(footprint.allowsReverseTransformation());
  const ZQAbbrevFootprintStringValueTransformer abbreviated;
  expectForward(abbreviated, {{12, "12 " + platform::localizedString("Generic-ChannelAbbrev")}, {1, "1 ch"}});
  EXPECT_FALSE(abbreviated.allowsReverseTransformation());
}

TEST_F(ValueTransformersTests, TheCueColorMenuShowsNoColourAsAutomatic) {
  const ZQCueInspectorColorMenuValueTransformer menu;
  expectForward(menu, {{PropertyValue(), "###Automatic###"}, {"Red", "Red"}, {3, 3}});
  expectReverse(menu,
                {{"###Automatic###", PropertyValue()}, {"Red", "Red"}, {PropertyValue(), PropertyValue()}});
}

TEST_F(ValueTransformersTests, ColourTemperaturesOnASliderWithAndWithoutAnOffZone) {
  const ZQColorTemperatureSliderValueTransformer withOff(2700, 6500, true);
  EXPECT_EQ(withOff.minTemperature(), 2700);
  EXPECT_TRUE(withOff.allowsOff());
  struct Case {
    double temperature, slider;
  };
  for (const Case& c : {Case{0, 0}, Case{-10, 0}, Case{NAN, 0}, Case{2700, 0.05}, Case{6500, 1},
                        Case{10000, 1}, Case{1000, 0.05}, Case{4600, 0.525}})
    EXPECT_NEAR(withOff.sliderValueForColorTemperature(c.temperature), c.slider, 1e-12) << c.temperature;
  for (const Case& c : {Case{0, 0.04}, Case{0, -1}, Case{0, NAN}, Case{2700, 0.05}, Case{6500, 1.2},
                        Case{6500, 1}, Case{4600, 0.525}})
    EXPECT_NEAR(withOff.colorTemperatureForSliderValue(c.slider), c.temperature, 1e-9) << c.slider;

  const ZQColorTemperatureSliderValueTransformer withoutOff(2700, 6500, false);
  EXPECT_EQ(withoutOff.sliderValueForColorTemperature(1000), 0);
  EXPECT_EQ(withoutOff.sliderValueForColorTemperature(6500), 1);
  EXPECT_EQ(withoutOff.colorTemperatureForSliderValue(0), 2700);
  EXPECT_EQ(withoutOff.colorTemperatureForSliderValue(0.5), 4600);

  // As a transformer, both ways; a range without width stays on the slider.
  expectForward(withOff, {{2700, 0.05}, {2700.0, 0.05}, {"2700", PropertyValue()}});
  expectReverse(withOff, {{0.04, 0.0}, {1.0, 6500.0}});
  const ZQColorTemperatureSliderValueTransformer flat(3200, 3200, true);
  EXPECT_EQ(flat.sliderValueForColorTemperature(5000), 0.05);
  EXPECT_EQ(flat.colorTemperatureForSliderValue(0.7), 3200);
}

TEST_F(ValueTransformersTests, BeatMultipliersOnTheirSliderPositions) {
  const BeatMultiplierToSliderValueValueTransformer beats;
  for (std::size_t i = 0; i < kValidBeatMultipliers.size(); ++i)
    EXPECT_EQ(beats.transformedValue(kValidBeatMultipliers[i]),
              PropertyValue(static_cast<std::int64_t>(i + 1)));
  expectForward(beats, {{24, 7}, {5, -1}, {0, -1}, {-24, -1}, {"24", -1}, {PropertyValue(), -1}});
  expectReverse(beats, {{7.4, 24},
                        {12.5, 288},
                        {0.2, 24},
                        {14, 24},
                        {1, 2},
                        {0.5, 2},
                        {13.49, 288},
                        {"7", 24},
                        {PropertyValue(), 24},
                        {NAN, 24}});
}

TEST_F(ValueTransformersTests, TogglesAndStrokeWidths) {
  const ColorToggleToggleValueTransformer color;
  expectForward(
      color, {{0.0, false}, {0.01, true}, {-1.0, false}, {2, true}, {"1", false}, {PropertyValue(), false}});
  expectReverse(color, {{true, 1.0}, {false, 0.0}, {"yes", 0.0}, {PropertyValue(), 0.0}});
  const StrokeWidthToggleValueTransformer stroke;
  expectForward(stroke, {{0.0, false}, {0.5, true}});
  expectReverse(stroke, {{true, 1.0}, {false, 0.0}});

  const StrokeWidthSliderValueTransformer slider;
  expectForward(slider, {{0.5, 0.0}, {3.0, 3.0}, {1.0, 1.0}, {"3", 0.0}, {PropertyValue(), 0.0}});
  expectReverse(slider, {{0.0, 0.5}, {3.0, 3.0}, {"0", 1.0}, {PropertyValue(), 1.0}});
}

TEST_F(ValueTransformersTests, TranslationFunctionsMapTheRealRangeToTheSlider) {
  ZQTranslationFunctionValueTransformer transformer;
  // No function: values pass as they are.
  expectForward(transformer, {{0.5, 0.5}, {7, 7}, {"x", PropertyValue()}});
  expectReverse(transformer, {{0.5, 0.5}});

  transformer.setTranslationFunctionName("Log10");
  EXPECT_EQ(transformer.translationFunctionName(), "Log10");
  for (double v : {0.0, 1.0}) EXPECT_NEAR(*transformer.transformedValue(v).as<double>(), v, 1e-12);
  EXPECT_NEAR(*transformer.transformedValue(0.5).as<double>(), std::log10(5.5), 1e-12);
  EXPECT_NEAR(*transformer.reverseTransformedValue(std::log10(5.5)).as<double>(), 0.5, 1e-12);
  // Over 0 ... 4 the value is normalised first and scaled back.
  transformer.maxValue = 4;
  EXPECT_NEAR(*transformer.transformedValue(2.0).as<double>(), 4 * std::log10(5.5), 1e-12);
  EXPECT_NEAR(*transformer.transformedValue(9.0).as<double>(), 4, 1e-12);

  transformer.setTranslationFunctionName("Cubic");
  EXPECT_NEAR(*transformer.transformedValue(2.0).as<double>(), 2, 1e-12);
  // Setting the function leaves the name.
  transformer.setTranslationFunction(&ZQTranslationFunction::translationFunctionNamed("Log50"));
  EXPECT_EQ(transformer.translationFunctionName(), "Cubic");
  transformer.maxValue = 1;
  EXPECT_NEAR(*transformer.transformedValue(0.5).as<double>(), std::log(25.5) / std::log(50), 1e-12);
}

TEST_F(ValueTransformersTests, GroupingShowsTheUngroupIconAndOtherInputShowsNone) {
  const GroupUngroupIconValueTransformer icon;
  const auto imageName = [&](const PropertyValue& in) -> std::string {
    const PropertyValue out = icon.transformedValue(in);
    if (out.isNone()) return "none";
    const auto* any = out.getIf<platform::AnyValue>();
    const platform::ui::Image* image = any != nullptr ? any->get<platform::ui::Image>() : nullptr;
    return image != nullptr && !image->isNull() ? image->name() : "not an image";
  };
  EXPECT_EQ(imageName(true), "Toolbar/Ungroup");
  EXPECT_EQ(imageName(false), "Toolbar/Group");
  EXPECT_EQ(imageName(1), "none");  // a number is no Boolean
  EXPECT_EQ(imageName("yes"), "none");
  EXPECT_EQ(imageName(PropertyValue()), "none");
  EXPECT_FALSE(icon.allowsReverseTransformation());
}

TEST_F(ValueTransformersTests, AnArtNetNodeShowsItsAddressesNetAndPortsOneLineEach) {
  const ZQArtNetNodeToolTipValueTransformer tip;
  ZQArtNetNodeInfo node;
  node.IPAddress = "10.0.0.5";
  node.hardwareAddress = "00:11:22:33:44:55";
  node.net = 3;
  node.subnet = 15;
  node.inputPorts = std::vector<std::uint8_t>{0};
  node.outputPorts = std::vector<std::uint8_t>{0, 1, 2, 3};
  EXPECT_EQ(tip.transformedValue(PropertyValue(platform::AnyValue(node))),
            PropertyValue("10.0.0.5\n00:11:22:33:44:55\nNet 3, subnet 15\n1 input port, 4 output ports"));
  // A node that told neither address nor its ports.
  ZQArtNetNodeInfo bare;
  EXPECT_EQ(tip.transformedValue(PropertyValue(platform::AnyValue(bare))),
            PropertyValue("Net 0, subnet 0\n0 input ports, 0 output ports"));
  expectForward(tip,
                {{"10.0.0.5", PropertyValue()}, {7, PropertyValue()}, {PropertyValue(), PropertyValue()}});
  EXPECT_FALSE(tip.allowsReverseTransformation());
}

TEST_F(ValueTransformersTests, EachSharedTransformerIsFoundUnderItsRuntimeName) {
  registerSharedValueTransformers();
  auto named = [](std::string_view name) { return ValueTransformer::valueTransformerForName(name).get(); };
  EXPECT_NE(dynamic_cast<ZQChannelNumberValueTransformer*>(named("ZQChannelNumberValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<ZQFloatToDMXValueTransformer*>(named("ZQFloatToDMXValueTransformer")), nullptr);
  EXPECT_NE(dynamic_cast<ZQFloatToPercentValueTransformer*>(named("ZQFloatToPercentValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<ZQFootprintStringValueTransformer*>(named("ZQFootprintStringValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<ZQAbbrevFootprintStringValueTransformer*>(
                named("ZQAbbrevFootprintStringValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<ZQCueInspectorColorMenuValueTransformer*>(
                named("ZQCueInspectorColorMenuValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<BeatMultiplierToSliderValueValueTransformer*>(
                named("ZQBeatMultiplierToSliderValueValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<ColorToggleToggleValueTransformer*>(named("ColorToggleToggleValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<StrokeWidthToggleValueTransformer*>(named("StrokeWidthToggleValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<GroupUngroupIconValueTransformer*>(named("GroupUngroupIconValueTransformer")),
            nullptr);
  EXPECT_NE(dynamic_cast<StrokeWidthSliderValueTransformer*>(named("StrokeWidthSliderValueTransformer")),
            nullptr);
  EXPECT_NE(
      dynamic_cast<ZQTranslationFunctionValueTransformer*>(named("ZQTranslationFunctionValueTransformer")),
      nullptr);
  EXPECT_NE(dynamic_cast<ZQArtNetNodeToolTipValueTransformer*>(named("ZQArtNetNodeToolTipValueTransformer")),
            nullptr);
  // The framework's own stay.
  EXPECT_NE(named("NegateBoolean"), nullptr);
}

}  // namespace
}  // namespace tarnovel
