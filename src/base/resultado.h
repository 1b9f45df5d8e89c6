// Results across module boundaries: a value or an error, never an exception.
#pragma once
#include <expected>
#include <string>

namespace vantel {

template <class T, class E = std::string>
using Resultado = std::expected<T, E>;

using std::unexpected;

// A result that carries no value, only success or an error text.
using Hecho = std::expected<void, std::string>;

}  // namespace vantel
