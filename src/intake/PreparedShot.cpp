/*
 * Pairs a decoded image with its edge-balanced copy, or itself when balancing is off.
 */
#include "intake/PreparedShot.h"

#include "render/BalanceEdges.h"

namespace pelmora {

PreparedShot PreparedShot::prepare(const platform::Image& decoded, bool balance) {
    return {decoded, balance ? balanceEdges(decoded) : decoded};
}

}  // namespace pelmora
