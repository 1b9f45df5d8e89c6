// The object the page reaches the program through, `window.__vantel`, the same on both systems:
// `invoke(nombre, argumentos)` (a promise of the result or of the failure text), `listen(evento,
// oyente)` (answers the function that stops listening) and the window calls. Each shell injects
// it before the page's scripts, after the part of its own that defines `enviar(pedido)`, the
// promise of one request's answer over its engine's channel, each request with this run's seal
// (puente.cpp, windows/ventana.cpp).
#pragma once
#include <string>
#include <string_view>

namespace vantel::ventana {

// Follows the shell's part inside one `(() => { ... })();`; it closes that function.
inline constexpr std::string_view script_comun_del_puente = R"JS(  const oyentes = new Map();
  const listen = (evento, oyente) => {
    if (typeof oyente !== 'function') throw new TypeError('listen: el oyente tiene que ser una función');
    const nombre = String(evento);
    const entrada = { oyente };
    if (!oyentes.has(nombre)) oyentes.set(nombre, new Set());
    oyentes.get(nombre).add(entrada);
    return () => {
      const lista = oyentes.get(nombre);
      if (lista) lista.delete(entrada);
    };
  };
  const emitir = (evento, datos) => {
    adelantada = null;
    const lista = oyentes.get(evento);
    if (!lista) return;
    for (const { oyente } of [...lista]) {
      try {
        oyente(datos);
      } catch (e) {
        // Left to the page's own error reporting, without stopping the other listeners.
        setTimeout(() => { throw e; });
      }
    }
  };
  // The page's first request is always the session's: sent now, the core works it out while the
  // page's own scripts load, and its answer goes to that first request when the page makes it.
  // Any other first request, or any event from the core meanwhile, drops it: the page then asks
  // afresh.
  let adelantada = enviar({ comando: 'sesion_actual', argumentos: {} });
  adelantada.catch(() => {});
  const sinArgumentos = (a) =>
    a === undefined || a === null || (typeof a === 'object' && !Array.isArray(a) && Object.keys(a).length === 0);
  const invoke = (nombre, argumentos) => {
    const comando = String(nombre);
    const guardada = adelantada;
    adelantada = null;
    if (guardada && comando === 'sesion_actual' && sinArgumentos(argumentos)) return guardada;
    return enviar({ comando, argumentos: argumentos === undefined || argumentos === null ? {} : argumentos });
  };
  const llamada = (accion) => () => {
    enviar({ ventana: accion }).catch(() => {});
  };
  const ventana = Object.freeze({
    minimizar: llamada('minimizar'),
    maximizar: llamada('maximizar'),
    cerrar: llamada('cerrar'),
    arrastrar: llamada('arrastrar'),
    imprimir: llamada('imprimir'),
    maximizada: () => enviar({ ventana: 'maximizada' }),
  });
  Object.defineProperty(window, '__vantel', {
    value: Object.freeze({ invoke, listen, ventana, _emitir: emitir }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
)JS";

// Where the shell's part names this run's seal (pedidos.h), as `const sello = "@SELLO@";`.
inline constexpr std::string_view marca_del_sello = "@SELLO@";

// The whole script: the shell's part (which opens the function), with `sello` in place of its
// mark, and the common one.
inline std::string script_del_puente(std::string_view propio, std::string_view sello) {
  std::string s(propio);
  if (auto i = s.find(marca_del_sello); i != std::string::npos) s.replace(i, marca_del_sello.size(), sello);
  return s + std::string(script_comun_del_puente);
}

}  // namespace vantel::ventana
