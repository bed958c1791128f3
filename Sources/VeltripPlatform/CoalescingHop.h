#pragma once

#include "VeltripPlatform/MainQueue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace veltrip {

// Carries a fast stream of values from any thread to the main thread without one main-queue round
// trip per value: while a delivery is pending, newer values replace the waiting one, and the main
// thread receives the latest value when it gets there. Values arrive in order; some are passed over.
template <class T> class CoalescingHop {
public:
    // `deliver` runs on the main thread. The returned function may be called from any thread and
    // keeps what it needs alive by itself; `mainQueue` must outlive every call of it.
    static std::function<void(const T&)> make(MainQueue& mainQueue, std::function<void(const T&)> deliver) {
        auto mailbox = std::make_shared<Mailbox>();
        auto target = std::make_shared<const std::function<void(const T&)>>(std::move(deliver));
        return [mailbox, target, &mainQueue](const T& value) {
            bool deliveryPending = false;
            {
                std::lock_guard guard(mailbox->lock);
                deliveryPending = mailbox->latest.has_value();
                mailbox->latest = value;
            }
            if (deliveryPending)
                return;
            mainQueue.async([mailbox, target] {
                std::optional<T> taken;
                {
                    std::lock_guard guard(mailbox->lock);
                    taken.swap(mailbox->latest);
                }
                if (taken)
                    (*target)(*taken);
            });
        };
    }

private:
    struct Mailbox {
        std::mutex lock;
        std::optional<T> latest;
    };
};

} // namespace veltrip
