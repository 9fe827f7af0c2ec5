#pragma once

#include <chrono>
#include <cstdint>

namespace xl {

// The limits that decide when a download gives up. Tests against hostile servers shorten them
// through the environment (VELK_ENGINE_RETRY_MS, VELK_ENGINE_LOW_SPEED="BYTES:SECONDS"), read when a
// task starts; a user never sets them.
struct Tuning {
    // First pause before a failed request is tried again; it doubles with each failure in a row.
    std::chrono::milliseconds retryDelay{500};
    std::chrono::milliseconds maxRetryDelay{16000};
    // A connection that carries fewer than lowSpeedBytes a second for lowSpeedSeconds is a failed try.
    long lowSpeedBytes = 1024;
    long lowSpeedSeconds = 60;

    static Tuning fromEnvironment();
};

} // namespace xl
