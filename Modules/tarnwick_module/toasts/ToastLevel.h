#pragma once

namespace tarnwick
{
/** The kind of a toast; an error's text is shown and logged with the prefix "ERROR: ". */
enum class ToastLevel
{
    error = 0,
    success = 1,
    message = 2
};
} // namespace tarnwick
