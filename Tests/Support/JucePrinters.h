#pragma once

#include <juce_core/juce_core.h>
#include <ostream>

// Readable GoogleTest failure messages for JUCE's text types.
namespace juce
{
inline void PrintTo (const String& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo (const StringArray& texts, std::ostream* os)
{
    *os << '{';

    for (int i = 0; i < texts.size(); ++i)
    {
        *os << (i == 0 ? " " : ", ");
        PrintTo (texts[i], os);
    }

    *os << " }";
}
} // namespace juce
