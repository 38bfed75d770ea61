/*
 * Constructs the processor directly and checks its reported name and its two-in, two-out channel
 * totals.
 */
#include "Riffloom2AudioProcessor.h"

#include <gtest/gtest.h>

TEST (Riffloom2AudioProcessor, CreatesWithStereoBuses)
{
    Riffloom2AudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Riffloom 2");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}
