#pragma once

#include <fstream>
#include <string>

namespace riffloom::test
{
/** The process's peak resident memory in kB (VmHWM), or -1 where it cannot be read. */
inline long peakResidentKb()
{
    std::ifstream status ("/proc/self/status");

    for (std::string line; std::getline (status, line);)
        if (line.rfind ("VmHWM:", 0) == 0)
            return std::stol (line.substr (6));

    return -1;
}

/** Lowers the peak to what is resident now, so the peak measured after it belongs to what
    follows. */
inline void resetPeakResident()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
}
} // namespace riffloom::test
