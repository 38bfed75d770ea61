#include "ProcessorTestSupport.h"
#include "RiffloomIds.h"

#include <gtest/gtest.h>
#include <thread>

using namespace riffloom::test;
namespace ids = RiffloomIds::Parameters;

// The editor learns of audio-thread changes only from these flags, so each must be raised on the
// thread that makes the change.
TEST (EditorFlags, KeyswitchOnTheAudioThreadAndAutomationRaiseTheirFlags)
{
    ProcessorHarness h;
    auto& flags = h.processor.editorFlags;
    h.playHead.play();
    h.process();
    flags.phraseSwitched = false;
    flags.keyswitchRangeChanged = false;

    std::thread audio (
        [&]
        {
            // Note 25 switches to phrase 2 in the default range; then the host automates the range.
            h.process (makeBuffer ({{10, on (1, 25, 100)}, {20, off (1, 25)}}));
            h.set (ids::keyswitchRange, 3.0f);
        });
    audio.join();

    EXPECT_EQ (h.processor.getPhraseManager().getCurrentIndex(), 1);
    EXPECT_TRUE (flags.phraseSwitched.load());
    EXPECT_TRUE (flags.keyswitchRangeChanged.load());

    flags.phraseSwitched = false;
    h.processor.selectPhrase (4);
    EXPECT_TRUE (flags.phraseSwitched.load()) << "a selection in the editor raises it too";
}
