/*
 * Gathers weighted terms into normal_ and rhs_, which solve() only reads, so more terms can be
 * added and the system solved again.
 */
#include "tools/build-rail/dense_solver.h"

#include <cmath>

namespace build_rail {

LeastSquares::LeastSquares(std::size_t unknowns)
    : n_(unknowns), normal_(unknowns * unknowns, 0.0), rhs_(unknowns, 0.0) {}

void LeastSquares::addTerm(const std::vector<std::pair<std::size_t, double>>& coefficients,
                           double target, double weight) {
  // With weight 2, the term x0 - x1 = 3 adds 2 to both diagonal cells, -2 to both mixed cells, and
  // 6 and -6 to rhs_.
  for (const auto& [i, ci] : coefficients) {
    rhs_[i] += weight * ci * target;
    for (const auto& [j, cj] : coefficients) normal_[i * n_ + j] += weight * ci * cj;
  }
}

std::vector<double> LeastSquares::solve() const {
  std::vector<double> l(n_ * n_, 0.0);
  for (std::size_t j = 0; j < n_; ++j) {
    double diagonal = normal_[j * n_ + j];
    for (std::size_t k = 0; k < j; ++k) diagonal -= l[j * n_ + k] * l[j * n_ + k];
    // Written as a negation so that NaN is refused too; an unknown that no term mentions has a
    // zero diagonal and also ends here.
    if (!(diagonal > 0)) return {};
    const double ljj = std::sqrt(diagonal);
    l[j * n_ + j] = ljj;
    for (std::size_t i = j + 1; i < n_; ++i) {
      double sum = normal_[i * n_ + j];
      for (std::size_t k = 0; k < j; ++k) sum -= l[i * n_ + k] * l[j * n_ + k];
      l[i * n_ + j] = sum / ljj;
    }
  }
  // Forward substitution solves L y = rhs.
  std::vector<double> y(n_);
  for (std::size_t i = 0; i < n_; ++i) {
    double sum = rhs_[i];
    for (std::size_t k = 0; k < i; ++k) sum -= l[i * n_ + k] * y[k];
    y[i] = sum / l[i * n_ + i];
  }
  // Back substitution solves L^T x = y, reading l by column instead of storing the transpose.
  std::vector<double> x(n_);
  for (std::size_t i = n_; i-- > 0;) {
    double sum = y[i];
    for (std::size_t k = i + 1; k < n_; ++k) sum -= l[k * n_ + i] * x[k];
    x[i] = sum / l[i * n_ + i];
  }
  return x;
}

}  // namespace build_rail
