/*
 * Starts from the default limits and replaces them only with environment values that parse as
 * positive numbers.
 */
#include "downloads/engine/Tuning.h"

#include <cstdio>
#include <cstdlib>

namespace xl {

Tuning Tuning::fromEnvironment()
{
    Tuning tuning;
    if (const char* retry = std::getenv("VELK_ENGINE_RETRY_MS")) {
        const long ms = std::strtol(retry, nullptr, 10);
        if (ms > 0) {
            tuning.retryDelay = std::chrono::milliseconds(ms);
            // The cap follows the first delay at eight times it: 100 ms gives delays up to 800 ms.
            tuning.maxRetryDelay = std::chrono::milliseconds(ms * 8);
        }
    }
    if (const char* floor = std::getenv("VELK_ENGINE_LOW_SPEED")) {
        long bytes = 0;
        long seconds = 0;
        if (std::sscanf(floor, "%ld:%ld", &bytes, &seconds) == 2 && bytes > 0 && seconds > 0) {
            tuning.lowSpeedBytes = bytes;
            tuning.lowSpeedSeconds = seconds;
        }
    }
    return tuning;
}

} // namespace xl
