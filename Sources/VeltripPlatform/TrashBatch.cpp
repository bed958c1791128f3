/*
 * Keeps a per-thread pointer to the innermost batch; each destructor restores the outer one, so
 * batches must end in reverse order.
 */
#include "VeltripPlatform/TrashBatch.h"

namespace veltrip {

namespace {

thread_local TrashBatch* currentBatch = nullptr;

} // namespace

TrashBatch::TrashBatch() : outer_(currentBatch) {
    currentBatch = this;
}

TrashBatch::~TrashBatch() {
    currentBatch = outer_;
}

TrashBatch* TrashBatch::current() {
    return currentBatch;
}

} // namespace veltrip
