// GoogleTest's port customisation for the mingw-w64 win32 thread model.
//
// GoogleTest locks with Windows critical sections there, but its
// Notification (used only to start threads of its own tests) is written
// with std::mutex and std::condition_variable, which this compiler's win32
// thread model does not have.  This one waits on an atomic flag instead.
#ifndef PELMORA_GTEST_CUSTOM_PORT_H
#define PELMORA_GTEST_CUSTOM_PORT_H

#include <atomic>

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing {
namespace internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { notified.store(true, std::memory_order_release); }
    void WaitForNotification() {
        while (!notified.load(std::memory_order_acquire)) {
        }
    }

private:
    std::atomic<bool> notified{false};
};

}  // namespace internal
}  // namespace testing

#endif  // PELMORA_GTEST_CUSTOM_PORT_H
