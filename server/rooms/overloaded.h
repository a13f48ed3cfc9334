// One visitor out of several lambdas, for the std::visit over a client message in both hubs.
#pragma once

namespace pf::server {

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace pf::server
