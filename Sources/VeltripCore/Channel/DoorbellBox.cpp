#include "VeltripCore/Channel/DoorbellBox.h"

#include "VeltripPlatform/Doorbell.h"

namespace veltrip {

DoorbellBox& DoorbellBox::shared() {
    // Never released: the listener thread may still be delivering a ring at exit.
    static DoorbellBox* box = new DoorbellBox();
    return *box;
}

} // namespace veltrip
