/*
 * Hands out selectors from the descriptor table and memory blocks from the run-time heap, both
 * owned elsewhere. Failure is reported as selector or handle 0, or as a null pointer from a lock.
 */
#include "platform/emulated/kernel_services.h"

namespace quorvan::emulated {

// AllocSelector(0) makes a new data selector; with a template selector the
// copy takes its base and limit.
uint16_t KernelServices::allocSelector(uint16_t templateSelector) {
    uint16_t selector = descriptors_.allocate();
    if (selector != 0 && templateSelector != 0) {
        // An unknown template is no failure: the new selector is still returned, just as the table
        // made it.
        if (std::optional<Descriptor> source = descriptors_.find(templateSelector)) {
            descriptors_.setBase(selector, source->base);
            descriptors_.setLimit(selector, source->limit);
        }
    }
    return selector;
}

uint16_t KernelServices::setSelectorBase(uint16_t selector, uint32_t base) {
    return descriptors_.setBase(selector, base) ? selector : 0;
}

uint16_t KernelServices::globalAlloc(uint16_t /*flags*/, uint32_t size) {
    // The list stops growing at FFFEh blocks, so the highest handle is FFFEh and the 16-bit cast
    // below cannot wrap to 0.
    if (size == 0 || globalBlocks_.size() >= 0xFFFE) return 0;
    void* block = memory_.allocateGlobal(size);
    if (!block) return 0;
    globalBlocks_.push_back(block);
    return static_cast<uint16_t>(globalBlocks_.size());
}

void* KernelServices::globalLock(uint16_t handle) {
    if (handle == 0 || handle > globalBlocks_.size()) return nullptr;
    return globalBlocks_[handle - 1u];
}

}  // namespace quorvan::emulated
