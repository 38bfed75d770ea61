/*
 * Checks how the bundle identifies itself to a host, from three sides: the description a scan
 * yields, the buses and MIDI abilities of a live instance, and the class ids in the module's
 * factory. The first two go through JUCE's hosting, while the last calls the factory directly to
 * read the raw ids.
 */
#include "HostedPlugin.h"
#include "JucePrinters.h"

#include <gtest/gtest.h>

// The warning is silenced around the SDK's header alone and stays on for the tests below.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

using riffloom::test::HostedPlugin;

TEST (HostedIdentity, ScanDescribesTheProduct)
{
    const auto description = HostedPlugin::describe();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Riffloom 2");
    EXPECT_EQ (description.manufacturerName, "Tarnwick");
    EXPECT_EQ (description.version, RIFFLOOM_VERSION);
    EXPECT_EQ (description.category, "Instrument");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (HostedIdentity, InstanceTakesAndGivesMidiOnStereoBuses)
{
    HostedPlugin host;
    auto& plugin = host.instance();

    EXPECT_EQ (plugin.getName(), "Riffloom 2");
    EXPECT_TRUE (plugin.acceptsMidi());
    EXPECT_TRUE (plugin.producesMidi());
    EXPECT_FALSE (plugin.isMidiEffect());
    EXPECT_EQ (plugin.getTailLengthSeconds(), 0.0);

    // These two are fatal because the lines after them dereference bus 0 in each direction.
    ASSERT_EQ (plugin.getBusCount (true), 1);
    ASSERT_EQ (plugin.getBusCount (false), 1);
    EXPECT_EQ (plugin.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (plugin.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin.getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (plugin.getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin.getBus (true, 0)->isEnabled());
    EXPECT_TRUE (plugin.getBus (false, 0)->isEnabled());
}

// A DAW keys its projects by the class ids in the module's factory; the last eight
// bytes carry the maker's and the product's four-letter codes.
TEST (HostedIdentity, FactoryClassesCarryMakerAndProductCodes)
{
    HostedPlugin host; // keeps the module loaded and initialised while we read its factory

    // The path names the bundle's x86_64 Linux binary, so this test is tied to that platform.
    // Opening a library that is already loaded gives a handle to the same module, the one the host
    // has initialised.
    const auto module = HostedPlugin::getBundle().getChildFile ("Contents/x86_64-linux/Riffloom 2.so");
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (module.getFullPathName()));
    auto getFactory = (GetFactoryProc)library.getFunction ("GetPluginFactory");
    ASSERT_NE (getFactory, nullptr);

    auto* factory = getFactory();
    ASSERT_NE (factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Tarnwick");

    juce::StringArray audioModules;

    for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo classInfo;
        ASSERT_EQ (factory->getClassInfo (i, &classInfo), Steinberg::kResultOk);
        // A class id is 16 raw bytes with no closing zero, so the second half is taken by offset 8
        // and an explicit length of 8.
        EXPECT_EQ (juce::String (classInfo.cid + 8, 8), "TrWkRfLm") << classInfo.category;

        // The codes are checked for every class, but just the classes of this category are
        // collected, so other kinds may sit beside the one audio module.
        if (juce::String (classInfo.category) == "Audio Module Class")
            audioModules.add (classInfo.name);
    }

    EXPECT_EQ (audioModules, juce::StringArray ("Riffloom 2"));
    // The factory function hands its caller a counted reference, which is given back here.
    factory->release();
}
