#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the program when one measurement has not finished within its limit. The call under measure
// runs on the GUI thread and cannot be interrupted; a row that hangs must not hold up the others
// or `make bench` for ever, so it is reported and the program stops with exit code 3.
class Watchdog {
public:
    Watchdog(std::string row, std::chrono::seconds limit)
        : m_thread([this, row = std::move(row), limit] {
            std::unique_lock lock(m_mutex);
            if (m_finished.wait_for(lock, limit, [this] { return m_done; })) return;
            std::printf("%s: not finished in %lld s (the program ends here; run the rows after it "
                        "with --benchmark_filter)\n",
                        row.c_str(), static_cast<long long>(limit.count()));
            std::fflush(stdout);
            std::_Exit(3);
        }) {}
    ~Watchdog() {
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::thread m_thread;
};
