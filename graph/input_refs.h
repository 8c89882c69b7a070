// The input references of a parameter record, read through the record's own list (`kInputs`).
#pragma once

#include <tuple>
#include <type_traits>
#include <vector>

#include "ops/params.h"

namespace VTL {

using Ref = const AbstractTensor*;

// Calls `visit` on each input reference of the record, in the order of its input nodes; a list
// member gives each of its entries. `params` may be const.
template <class P, class Visit>
void ForEachInputRef(P& params, Visit&& visit) {
  auto each = [&](auto& held) {
    if constexpr (std::is_same_v<std::remove_const_t<std::remove_reference_t<decltype(held)>>,
                                 std::vector<Ref>>) {
      for (auto& ref : held) visit(ref);
    } else {
      visit(held);
    }
  };
  std::apply([&](auto... members) { (each(params.*members), ...); },
             std::remove_const_t<P>::kInputs);
}

// A Port keeps selecting its port of the producer's copy; every other input is output 0.
inline uint32_t SelectedPort(const BasicParams&) {
  return 0;
}
inline uint32_t SelectedPort(const PortParams& p) {
  return p.port;
}

}  // namespace VTL
