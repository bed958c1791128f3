#pragma once

#include "VeltripPlatform/AlertPresenter.h"

namespace veltrip::bench {

// Nothing a benchmark times asks a question; one that did would get no answer and stop waiting.
class NoAlerts final : public AlertPresenter {
public:
    AlertAnswer ask(const Alert&) override { return {}; }
};

} // namespace veltrip::bench
