/*
 * Gathers weighted terms into a symmetric matrix and right-hand side, then solves for the
 * minimiser. addTerm also widens each row's envelope, which solve relies on to skip zeros. solve
 * factors the matrix into a lower triangle and its transpose, then substitutes forward and
 * backward, leaving the gathered terms unchanged.
 */
#include "tools/build-rail/dense_solver.h"

#include <algorithm>
#include <cmath>

namespace build_rail {

LeastSquares::LeastSquares(std::size_t unknowns)
    : n_(unknowns), normal_(unknowns * unknowns, 0.0), rhs_(unknowns, 0.0), first_(unknowns) {
  // A row no term touches keeps a zero diagonal, so solve returns empty.
  for (std::size_t i = 0; i < n_; ++i) first_[i] = i;
}

void LeastSquares::addTerm(const std::vector<std::pair<std::size_t, double>>& coefficients,
                           double target, double weight) {
  for (const auto& [i, ci] : coefficients) {
    rhs_[i] += weight * ci * target;
    for (const auto& [j, cj] : coefficients) {
      normal_[i * n_ + j] += weight * ci * cj;
      // A term joining 2 and 5 sets row 5's start to 2; row 2 keeps its own.
      first_[i] = std::min(first_[i], j);
    }
  }
}

// Entries outside the envelope are zero in the factor too, so leaving them out of the sums
// changes no result: the same products are taken in the same order.
std::vector<double> LeastSquares::solve() const {
  std::vector<double> l(n_ * n_, 0.0);
  for (std::size_t j = 0; j < n_; ++j) {
    double diagonal = normal_[j * n_ + j];
    for (std::size_t k = first_[j]; k < j; ++k) diagonal -= l[j * n_ + k] * l[j * n_ + k];
    // Written negated so that NaN is refused too.
    if (!(diagonal > 0)) return {};
    const double ljj = std::sqrt(diagonal);
    l[j * n_ + j] = ljj;
    for (std::size_t i = j + 1; i < n_; ++i) {
      if (first_[i] > j) continue;
      double sum = normal_[i * n_ + j];
      for (std::size_t k = std::max(first_[i], first_[j]); k < j; ++k)
        sum -= l[i * n_ + k] * l[j * n_ + k];
      l[i * n_ + j] = sum / ljj;
    }
  }
  std::vector<double> y(n_);
  for (std::size_t i = 0; i < n_; ++i) {
    double sum = rhs_[i];
    for (std::size_t k = first_[i]; k < i; ++k) sum -= l[i * n_ + k] * y[k];
    y[i] = sum / l[i * n_ + i];
  }
  std::vector<double> x(n_);
  // The index is unsigned, so it is tested before the decrement.
  for (std::size_t i = n_; i-- > 0;) {
    double sum = y[i];
    for (std::size_t k = i + 1; k < n_; ++k)
      if (first_[k] <= i) sum -= l[k * n_ + i] * x[k];
    x[i] = sum / l[i * n_ + i];
  }
  return x;
}

}  // namespace build_rail
