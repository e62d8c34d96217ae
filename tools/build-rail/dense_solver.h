#pragma once
// Least squares over a few hundred unknowns: terms w * (sum of c_i x_i - target)^2 are
// gathered into the normal equations and solved by Cholesky factorisation. Each term joins a
// few neighbouring unknowns, so the factorisation works inside each row's envelope (from its
// first entry to the diagonal), where all of its non-zero entries lie.

#include <cstddef>
#include <utility>
#include <vector>

namespace build_rail {

class LeastSquares {
public:
  explicit LeastSquares(std::size_t unknowns);

  // Adds w * (sum of coefficient * x[index] - target)^2.
  void addTerm(const std::vector<std::pair<std::size_t, double>>& coefficients, double target,
               double weight);
  // The minimiser; empty when the system is not positive definite.
  std::vector<double> solve() const;

private:
  std::size_t n_;
  std::vector<double> normal_;  // n x n, row-major
  std::vector<double> rhs_;
  std::vector<std::size_t> first_;  // per row, the column of its first entry
};

}  // namespace build_rail
