#pragma once

#include "VeltripPlatform/Doorbell.h"

#include <functional>
#include <memory>

namespace veltrip {

// The process's one doorbell observer: what runs when the doorbell rings, and the listener that hears it.
class DoorbellBox {
public:
    static DoorbellBox& shared();

    std::function<void()> onRing;
    std::unique_ptr<Doorbell::Listener> listener;

private:
    DoorbellBox() = default;
};

} // namespace veltrip
