// Shared pieces of the benchmarks that set our code beside a bare baseline.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace vantel::banco {

// Timings of both sides of a comparison, one pair per iteration, in microseconds.
struct Pares {
  std::vector<double> base, medido;

  // t0..t1 is the baseline, t1..t2 the measured side.
  void anotar(std::chrono::steady_clock::time_point t0, std::chrono::steady_clock::time_point t1,
              std::chrono::steady_clock::time_point t2) {
    base.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    medido.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
};

// Reorders `v`; it must not be empty.
inline double mediana(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// Medians of both sides as counters (base_us, <medido>_us, agregado_us, proporcion) and one
// printed line "<titulo> (medianas): N.NNx, N.N us agregados por <unidad>". Nothing when no
// iteration finished.
inline void informar_comparacion(benchmark::State& state, Pares& pares, const std::string& medido,
                                 const char* titulo, const char* unidad) {
  if (pares.base.empty()) return;
  double b = mediana(pares.base), m = mediana(pares.medido);
  state.counters["base_us"] = b;
  state.counters[medido + "_us"] = m;
  state.counters["agregado_us"] = m - b;
  state.counters["proporcion"] = m / b;
  std::printf("%s (medianas): %.2fx, %.1f us agregados por %s\n", titulo, m / b, m - b, unidad);
}

}  // namespace vantel::banco
