#pragma once

#include "VeltripPlatform/MainQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace veltrip {

// Carries a fast stream of values from any thread to the main thread without one main-queue round
// trip per value: while a delivery is pending, newer values replace the waiting one, and the main
// thread receives the latest value when it gets there. Values arrive in order; some are passed over.
// With an `interval`, deliveries come at most that often: a value sooner than that waits out the
// rest of it (a main thread that keeps up would otherwise be woken once per value), unless `urgent`
// says it must not wait: that one goes at once, in place of any that waited.
template <class T> class CoalescingHop {
public:
    using Urgent = std::function<bool(const T&)>;

    // `deliver` runs on the main thread. The returned function may be called from any thread and
    // keeps what it needs alive by itself; `mainQueue` must outlive every call of it.
    static std::function<void(const T&)> make(MainQueue& mainQueue, std::function<void(const T&)> deliver,
                                              std::chrono::milliseconds interval = {},
                                              Urgent urgent = nullptr) {
        auto mailbox = std::make_shared<Mailbox>();
        auto target = std::make_shared<const std::function<void(const T&)>>(std::move(deliver));
        return [mailbox, target, &mainQueue, interval, urgent = std::move(urgent)](const T& value) {
            const bool now = urgent && urgent(value);
            std::chrono::milliseconds wait{0};
            {
                std::lock_guard guard(mailbox->lock);
                mailbox->latest = value;
                if (mailbox->deliveryPending && !now)
                    return;
                mailbox->deliveryPending = true;
                const auto since = Clock::now() - mailbox->lastDelivered;
                if (!now && since < interval)
                    wait = std::chrono::ceil<std::chrono::milliseconds>(interval - since);
            }
            auto delivery = [mailbox, target] {
                std::optional<T> taken;
                {
                    std::lock_guard guard(mailbox->lock);
                    taken.swap(mailbox->latest);
                    mailbox->deliveryPending = false;
                    if (taken)
                        mailbox->lastDelivered = Clock::now();
                }
                if (taken)
                    (*target)(*taken);
            };
            if (wait.count() > 0)
                mainQueue.asyncAfter(wait, std::move(delivery));
            else
                mainQueue.async(std::move(delivery));
        };
    }

private:
    using Clock = std::chrono::steady_clock;
    struct Mailbox {
        std::mutex lock;
        std::optional<T> latest;
        bool deliveryPending = false;
        Clock::time_point lastDelivered;
    };
};

} // namespace veltrip
