/// \file QelClosure.h
/// A predicate object handed to the model's walks (for instance: is this id being deleted?).
#pragma once

#include <functional>
#include <utility>

namespace qel {

template <class A, class R> class Closure1 {
public:
  Closure1() = default;
  template <class F>
  requires std::is_invocable_r_v<R, F&, A> Closure1(F f) : m_fn(std::move(f)) {}
  virtual ~Closure1() = default;

  /// Calls the closure; an empty closure answers R's default (false for predicates).
  virtual R operator()(A a) const { return m_fn ? m_fn(std::forward<A>(a)) : R(); }

private:
  std::function<R(A)> m_fn;
};

} // namespace qel
